#include "asm_b.h"

#include <gtest/gtest.h>

namespace asm_b {

assembly assemble(const std::string &source, const std::vector<std::string> &options) {
    harness::scratch_dir dir;
    dir.write("t.asm", source);
    std::vector<std::string> args = {"t.asm"};
    if (!options.empty()) {
        args.push_back("-");
        args.insert(args.end(), options.begin(), options.end());
    }
    assembly result;
    result.run = harness::run(harness::program("asm-b"), args, dir.path());
    if (dir.exists("t.s19")) result.object = dir.read("t.s19");
    return result;
}

std::vector<std::string> diagnostics(const std::string &out) {
    std::vector<std::string> found;
    for (const std::string &line : harness::lines(out))
        if (line.rfind("  ", 0) == 0 && (line.find(":  Error -> ") != std::string::npos ||
                                         line.find(":  Warning --- ") != std::string::npos))
            found.push_back(line);
    return found;
}

std::string hex(const std::vector<std::uint8_t> &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

void PrintTo(const source_case &c, std::ostream *os) {
    *os << '"';
    for (char ch : c.source)
        *os << (ch == '\n' ? std::string("\\n") : std::string(1, ch));
    *os << '"';
}

void check_case(const source_case &c) {
    SCOPED_TRACE(c.source);
    assembly a = assemble(c.source);
    std::vector<std::string> expected;
    int errors = 0;
    for (const std::string &d : c.diags) {
        expected.push_back("  t.asm," + d);
        if (d.find(":  Error -> ") != std::string::npos) ++errors;
    }
    EXPECT_EQ(diagnostics(a.run.out), expected);
    EXPECT_EQ(a.run.status, errors);
    if (c.bytes == nullptr)
        EXPECT_EQ(a.object, "") << "pass 1 failed, so the object file stays empty";
    else
        EXPECT_EQ(hex(srecord::object_bytes(a.object)), c.bytes);
}

} // namespace asm_b
