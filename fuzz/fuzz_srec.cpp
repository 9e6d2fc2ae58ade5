// One whole conversion per input: the bytes are the S-record file.
#include <cstddef>
#include <cstdint>

#include "convert.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const char *const outputs[] = {"rec.bin", nullptr};
    enter_scratch(outputs);
    write_input("rec.s19", data, size);
    char prog[] = "srec-bin", rec[] = "rec.s19";
    char *argv[] = {prog, rec, nullptr};
    convert_run(2, argv);
    return 0;
}
