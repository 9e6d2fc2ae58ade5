// The shipped target A examples: they assemble without a message, the
// monitor's object file, the arithmetic example's listing and the greeting's
// object hold bytes worked out by hand, every record is sound, and srec-bin
// makes the same memory image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "expect.h"
#include "harness.h"
#include "srecord.h"

namespace {

// EXAMPLES_DIR is a string fixed when the test is built, so the path does not depend on the folder
// the test runs in.
std::string example_text(const std::string &name) {
    return harness::read_file(std::string(EXAMPLES_DIR) + "/" + name);
}

// The source is handed to the run under its own file name, which is why the object comes back as
// monitor.s19 for monitor.asm. A function that returns a value cannot use ASSERT macros, so an
// empty text is only recorded as a failure and the run still goes ahead.
e2e::outcome assemble_example(const std::string &name, const std::vector<std::string> &options) {
    std::string text = example_text(name);
    EXPECT_FALSE(text.empty()) << name << " is missing";
    return e2e::run({.sources = {{name, text}}, .options = options});
}

// The ASSERT in here leaves only this helper, and the calling test carries on with its own checks.
void expect_clean_run(const e2e::outcome &a, const std::string &name) {
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.err, "");
    // Nothing may come before pass 2: pass 1 prints only messages.
    EXPECT_EQ(a.out.rfind(expect::assembling(name), 0), 0u) << a.out.substr(0, 400);
    EXPECT_EQ(a.out.find("Error -> "), std::string::npos);
    EXPECT_EQ(a.out.find("Warning --- "), std::string::npos);
    // The counts must be the very end of the output. The size check comes first because the
    // subtraction below is unsigned: with a shorter output it would wrap and substr would throw.
    const std::string tail = expect::counts(0, 0);
    ASSERT_GE(a.out.size(), tail.size());
    EXPECT_EQ(a.out.substr(a.out.size() - tail.size()), tail);
}

TEST(MonitorExample, AssemblesWithoutMessages) {
    expect_clean_run(assemble_example("monitor.asm", {}), "monitor.asm");
}

// A run of bytes expected at consecutive addresses from address on. The source text serves only to
// say in a failure message which lines the bytes belong to.
struct span {
    int address;
    expect::bytes data;
    const char *source;
};

// Bytes written down by hand from the instruction and directive rules.
const span monitor_spans[] = {
    {.address = 0xe000,
     .data = {0x8e, 0x03, 0xff, 0x86, 0x03, 0xb7, 0x80, 0x00, 0xc6, 0x02},
     .source = "reset lds #stack_top / ldaa #mreset / staa acia_ctl / ldab #2"},
    {.address = 0xf000,
     .data = {0x0d, 0x0a, 0x53, 0x65, 0x72, 0x69, 0x61, 0x6c, 0x20, 0x6d, 0x6f, 0x6e,
              0x69, 0x74, 0x6f, 0x72, 0x20, 0x31, 0x2e, 0x30, 0x0d, 0x0a, 0x00},
     .source = "banner fcb cr,lf / fcc \"Serial monitor 1.0\" / fcb cr,lf,eos"},
    {.address = 0xff00,
     .data = {0x3b, 0x3b, 0x30, 0xee, 0x05, 0xdf, 0x00},
     .source = "irq_isr rti / nmi_isr rti / swi_isr tsx / ldx 5,x / stx cur_addr"},
    {.address = 0xfff8,
     .data = {0xff, 0x00, 0xff, 0x02, 0xff, 0x01, 0xe0, 0x00},
     .source = "fdb irq_isr / fdb swi_isr / fdb nmi_isr / fdb reset"},
};

TEST(MonitorExample, ObjectHoldsTheHandCheckedLines) {
    std::string object = assemble_example("monitor.asm", {"nol", "nocre"}).file("monitor.s19");
    srecord::image img = srecord::read(object);
    // Stops here on a bad record, since the memory checks below mean little if the records could
    // not be read soundly.
    ASSERT_EQ(img.problems, std::vector<std::string>{});
    EXPECT_EQ(img.entry, 0xe000);
    // The last record is ten characters plus CR and LF, hence 12. Its checksum is the ones'
    // complement of the sum of the other bytes: 03 + E0 + 00 = E3, which gives 1C.
    EXPECT_EQ(object.substr(object.size() - 12), "S903E0001C\r\n");
    for (const span &s : monitor_spans) {
        for (std::size_t i = 0; i < s.data.size(); ++i) {
            // In the vector span, for example, byte 6 is looked up at 0xfff8 + 6 = 0xfffe and must
            // be 0xe0, the high byte of the entry address.
            int address = s.address + static_cast<int>(i);
            auto at = img.memory.find(address);
            // Must be fatal, as the next line reads through the iterator.
            ASSERT_NE(at, img.memory.end()) << s.source << ": nothing at " << address;
            EXPECT_EQ(at->second, s.data[i]) << s.source << ", byte " << i;
        }
    }
    // The variables are reserved with RMB: no byte lands in RAM.
    ASSERT_FALSE(img.memory.empty());
    // The memory is ordered by address, so its first and last cells are the lowest and highest
    // bytes written.
    EXPECT_EQ(img.memory.begin()->first, 0xe000u);
    EXPECT_EQ(img.memory.rbegin()->first, 0xffffu);
}

TEST(MonitorExample, SrecBinImageEqualsTheRecords) {
    std::string object = assemble_example("monitor.asm", {"nol", "nocre"}).file("monitor.s19");
    srecord::image img = srecord::read(object);
    ASSERT_EQ(img.problems, std::vector<std::string>{});
    // The converter gets the very records read above, so both images come from one object.
    e2e::outcome r = e2e::run({.program = "srec-bin", .sources = {{"monitor.s19", object}}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::string image = srecord::flat(img.memory);
    // 0xe000 to 0xffff inclusive is 0x2000 bytes.
    EXPECT_EQ(image.size(), 0x2000u);
    // Compared inside EXPECT_TRUE so that a mismatch prints this message and not two 8K strings.
    EXPECT_TRUE(r.file("monitor.bin") == image) << "monitor.bin differs from the records";
}

// Kept in lower case, because the test folds the words of the example before looking them up.
const char *const directive_words[] = {"bsz",  "end", "equ",  "fcb", "fcc", "fdb",
                                       "fill", "nam", "name", "opt", "org", "pag",
                                       "page", "rmb", "spc",  "ttl", "zmb"};

TEST(TourExample, ShowsEveryDirectiveAndAssemblesWithoutMessages) {
    std::istringstream text(example_text("tour.asm"));
    std::set<std::string> used;
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == '*') continue;
        std::istringstream fields(line);
        std::string first, second;
        fields >> first;
        // A line that starts with a blank has no label: its first word is the mnemonic.
        std::string word = line[0] == ' ' || line[0] == '\t' ? first : (fields >> second, second);
        // The cast to unsigned char is needed because tolower is undefined for a negative char.
        for (char &c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A label standing alone adds an empty word, which matches no directive.
        used.insert(word);
    }
    for (const char *word : directive_words)
        EXPECT_EQ(used.count(word), 1u) << word << " is not shown";

    e2e::outcome a = assemble_example("tour.asm", {"s"});
    expect_clean_run(a, "tour.asm");
    srecord::image img = srecord::read(a.file("tour.s19"));
    EXPECT_EQ(img.problems, std::vector<std::string>{});
    EXPECT_EQ(img.entry, 0x200);
}

// One source line with what the listing must show for it. The source text has to equal the whole
// line of the example, blanks and remark included. Branch bytes count from the next instruction:
// bne sum_lp at 0xc03f holds 0xf2, or -14, and 0xc041 - 14 = 0xc033.
struct listed_line {
    int address;
    expect::bytes code;
    int cycles; // 0 for a directive
    const char *source;
};

// Worked out by hand from the instruction rules; in file order, so a line that
// occurs more than once is the first one after the line before it.
const listed_line arith16_lines[] = {
    {.address = 0xc000,
     .code = {0x8e, 0x00, 0xff},
     .cycles = 3,
     .source = "start   lds     #stack"},
    {.address = 0xc003,
     .code = {0xce, 0xc0, 0x73},
     .cycles = 3,
     .source = "        ldx     #table"},
    {.address = 0xc006,
     .code = {0xbd, 0xc0, 0x2a},
     .cycles = 9,
     .source = "        jsr     sum16           D = sum of the table"},
    {.address = 0xc009, .code = {0xdd, 0x40}, .cycles = 4, .source = "        std     sum"},
    {.address = 0xc019,
     .code = {0xcc, 0x03, 0xe8},
     .cycles = 3,
     .source = "        ldd     #scale"},
    {.address = 0xc02a, .code = {0x3c}, .cycles = 4, .source = "sum16   pshx"},
    {.address = 0xc033, .code = {0xdc, 0x4e}, .cycles = 4, .source = "sum_lp  ldd     acc"},
    {.address = 0xc035, .code = {0xe3, 0x00}, .cycles = 7, .source = "        addd    0,x"},
    {.address = 0xc03b, .code = {0x3a}, .cycles = 3, .source = "        abx"},
    {.address = 0xc03c, .code = {0x7a, 0x00, 0x52}, .cycles = 6, .source = "        dec     count"},
    {.address = 0xc03f, .code = {0x26, 0xf2}, .cycles = 4, .source = "        bne     sum_lp"},
    {.address = 0xc043, .code = {0x38}, .cycles = 5, .source = "        pulx"},
    {.address = 0xc045, .code = {0x04}, .cycles = 3, .source = "mean8   lsrd"},
    {.address = 0xc049, .code = {0xdd, 0x50}, .cycles = 4, .source = "times10 std     tmp"},
    {.address = 0xc04d, .code = {0xd3, 0x50}, .cycles = 5, .source = "        addd    tmp"},
    {.address = 0xc04f,
     .code = {0x05},
     .cycles = 3,
     .source = "        lsld                    the same instruction as asld"},
    {.address = 0xc051, .code = {0x96, 0x49}, .cycles = 3, .source = "mul16   ldaa    m_a+1"},
    {.address = 0xc055, .code = {0x3d}, .cycles = 10, .source = "        mul"},
    {.address = 0xc06d, .code = {0x5a}, .cycles = 2, .source = "pause   decb"},
    {.address = 0xc06e, .code = {0x21, 0xfd}, .cycles = 3, .source = "        brn     pause"},
    {.address = 0xc070, .code = {0x26, 0xfb}, .cycles = 4, .source = "        bne     pause"},
    {.address = 0xc073,
     .code = {0x00, 0x64, 0x00, 0xc8, 0x01, 0x2c, 0x01, 0x90, 0x01, 0xf4, 0x02, 0x58, 0x02, 0xbc,
              0x03, 0x20},
     .cycles = 0,
     .source = "table   fdb     100,200,300,400,500,600,700,800"},
    {.address = 0xfffe,
     .code = {0xc0, 0x00},
     .cycles = 0,
     .source = "        fdb     start           reset vector"},
};

TEST(Arith16Example, ListsTheHandCheckedLinesWithTheirCycles) {
    e2e::outcome a = assemble_example("arith16.asm", {"c", "nocre"});
    expect_clean_run(a, "arith16.asm");
    const std::vector<std::string> source = harness::lines(example_text("arith16.asm"));
    const std::vector<std::string> listing = harness::lines(a.out);
    // Index where the next search begins; it only moves forward, so the rows must stay in file
    // order.
    std::size_t from = 0;
    for (const listed_line &l : arith16_lines) {
        SCOPED_TRACE(l.source);
        auto at =
            std::find(source.begin() + static_cast<std::ptrdiff_t>(from), source.end(), l.source);
        ASSERT_NE(at, source.end()) << "not in the example";
        from = static_cast<std::size_t>(at - source.begin()) + 1;
        // A row may be listed on several lines. Each is looked for anywhere in the listing, so
        // their order is not checked.
        for (const std::string &want : harness::lines(
                 expect::list(static_cast<int>(from), l.address, l.code, l.source, l.cycles)))
            EXPECT_NE(std::find(listing.begin(), listing.end(), want), listing.end()) << want;
    }
}

TEST(Arith16Example, ObjectHoldsCodeTableAndVectorOnly) {
    e2e::outcome a = assemble_example("arith16.asm", {"nol", "nocre"});
    srecord::image img = srecord::read(a.file("arith16.s19"));
    ASSERT_EQ(img.problems, std::vector<std::string>{});
    EXPECT_EQ(img.entry, 0xc000);
    // The code and the table fill $C000-$C082 without a gap; RAM gets no byte.
    std::vector<std::uint32_t> addresses;
    // The cells come in ascending order, so the list can be compared directly with one built by
    // counting up.
    for (const auto &cell : img.memory)
        addresses.push_back(cell.first);
    std::vector<std::uint32_t> want;
    // The table starts at 0xc073 and holds 16 bytes, which makes 0xc082 the last address.
    for (std::uint32_t at = 0xc000; at <= 0xc082; ++at)
        want.push_back(at);
    // The two bytes of the reset vector.
    want.push_back(0xfffe);
    want.push_back(0xffff);
    // Comparing whole lists catches a stray byte as well as a missing one.
    EXPECT_EQ(addresses, want);
}

// The greeting: every byte worked out by hand from the opcodes (lds # 8e,
// ldaa # 86, staa extended b7, ldx # ce, ldaa indexed a6, beq 27, ldab
// extended f6, bitb # c5, inx 08, bra 20). Each putc expands to ten bytes:
// f6 80 00, c5 02, 27 f9 (beq 1$ back over seven bytes), b7 80 01.
//   $c000 lds #$00ff; $c003 ldaa #%11; $c005 staa; $c008 ldaa #$15
//   (%101<<2 is $14, | %01 gives $15); $c00a staa; $c00d ldaa #$c0;
//   $c00f putc; $c019 ldaa #$3b; $c01b putc; $c025 ldx #$c03b;
//   $c028 1$; $c02a beq 2$ ($c039 - $c02c = 0d); $c02c putc; $c036 inx;
//   $c037 bra 1$ ($c028 - $c039 = ef); $c039 2$ bra 2$;
//   $c03b "Hello\r\n\0", so greeting>>8 is $c0 and greeting&$ff is $3b.
TEST(GreetingExample, ObjectHoldsTheHandWorkedBytes) {
    e2e::outcome a = assemble_example("greeting.asm", {"s"});
    expect_clean_run(a, "greeting.asm");
    const expect::bytes putc = {0xf6, 0x80, 0x00, 0xc5, 0x02, 0x27, 0xf9, 0xb7, 0x80, 0x01};
    expect::bytes code = {0x8e, 0x00, 0xff, 0x86, 0x03, 0xb7, 0x80, 0x00,
                          0x86, 0x15, 0xb7, 0x80, 0x00, 0x86, 0xc0};
    code.insert(code.end(), putc.begin(), putc.end());
    code.insert(code.end(), {0x86, 0x3b});
    code.insert(code.end(), putc.begin(), putc.end());
    code.insert(code.end(), {0xce, 0xc0, 0x3b, 0xa6, 0x00, 0x27, 0x0d});
    code.insert(code.end(), putc.begin(), putc.end());
    code.insert(code.end(),
                {0x08, 0x20, 0xef, 0x20, 0xfe, 'H', 'e', 'l', 'l', 'o', 0x0d, 0x0a, 0x00});
    ASSERT_EQ(code.size(), 0x43u);
    EXPECT_EQ(a.file("greeting.s19"),
              expect::s1(0xc000, expect::bytes(code.begin(), code.begin() + 32)) +
                  expect::s1(0xc020, expect::bytes(code.begin() + 32, code.begin() + 64)) +
                  expect::s1(0xc040, expect::bytes(code.begin() + 64, code.end())) +
                  expect::s9(0xc000));
    // The loop's expansion under its call's line number; the tables' column
    // widened for acia_eight_bits_one_stop, 24 characters.
    std::string expanded = expect::list(49, 0xc031, {0x27, 0xf9}, "        beq     1$");
    expanded[4] = '+';
    for (const std::string &want :
         {expect::list(42, 0xc00d, {0x86, 0xc0},
                       "        ldaa    #greeting>>8    the address, high byte first"),
          expect::list(49, expect::no_address, {}, "        putc"), expanded,
          std::string("acia_control_register     8000\n"),
          std::string("acia_eight_bits_one_stop  0014\n"),
          std::string("start                     c000\n")})
        EXPECT_NE(a.out.find(want), std::string::npos) << want;
}

} // namespace
