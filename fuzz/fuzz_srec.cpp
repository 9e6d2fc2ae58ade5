// One whole conversion per input: the bytes are the S-record file.
#include <cstddef>
#include <cstdint>

#include "convert.h"
#include "scratch.h"

namespace {

// Inputs may ask for images of gigabytes; their bytes go nowhere.
bool discard(const unsigned char *, std::size_t) {
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const char *const outputs[] = {nullptr};
    enter_scratch(outputs);
    write_input("rec.s19", data, size);
    char prog[] = "srec-bin", rec[] = "rec.s19";
    char *argv[] = {prog, rec, nullptr};
    convert_run(2, argv, discard);
    return 0;
}
