// One whole assembly per input: the bytes are the source file, assembled with
// the listing, cycle counting, the symbol table and the cross-reference on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assembler.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const char *const outputs[] = {"src.s19", nullptr};
    make_scratch(outputs);
    write_input("src.asm", data, size);
    static std::string source = scratch_path("src.asm");
    char prog[] = "asm", dash[] = "-", c[] = "c", s[] = "s";
    char *argv[] = {prog, &source[0], dash, c, s, nullptr};
    assemble_main(5, argv);
    return 0;
}
