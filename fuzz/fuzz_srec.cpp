// Two whole conversions per input, its records checked and unchecked: the
// bytes are the S-record file.
#include <cstddef>
#include <cstdint>
#include <string>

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
    make_scratch(outputs);
    write_input("rec.s19", data, size);
    static std::string records = scratch_path("rec.s19");
    char prog[] = "srec-bin", unchecked[] = "--ignore-checksums";
    // Checked, almost every damaged input stops at its first record; read
    // unchecked as well, it reaches the decoding and the image writer.
    char *checked_argv[] = {prog, &records[0], nullptr};
    convert_run(2, checked_argv, discard);
    char *unchecked_argv[] = {prog, unchecked, &records[0], nullptr};
    convert_run(3, unchecked_argv, discard);
    return 0;
}
