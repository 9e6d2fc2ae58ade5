// Symbols seen from outside: the printed table and cross-reference, the
// definition errors, and forward references forcing the same sizes in both
// passes.
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"
#include "harness.h"
#include "host.h"
#include "srecord.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// Without listing and cross-reference the output shrinks to the heading, the diagnostics and the
// counts, which keeps the expected text of most rows short.
const std::vector<std::string> quiet = {"nol", "nocre"};

// Repeats the text as it stands and adds no separator, so the caller includes the space or
// newline. A count of 0 gives an empty string.
std::string lines_of(const std::string &line, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += line;
    return r;
}

// The "s" option asks for the symbol table, and leaving out "nocre" brings the cross-reference, so
// the options of a row decide which of the two its expected output holds, the table first.
TEST(SymbolTable, PrintedTableAndCrossReference) {
    const std::string program = " ldaa later\n"   // 1
                                " ldaa <later\n"  // 2
                                "later equ $10\n" // 3
                                "m nop\n"         // 4
                                "a nop\n"         // 5
                                "Loop nop\n"      // 6
                                "loop nop\n"      // 7
                                "neg equ -1\n"    // 8
                                " fdb a,a\n";     // 9
    // The last four bytes are the address of "a" twice, from the one line "fdb a,a".
    const std::string object =
        s1(0, {0xB6, 0x00, 0x10, 0x96, 0x10, 0x01, 0x01, 0x01, 0x01, 0x00, 0x06, 0x00, 0x06}) +
        s9();
    // Sorted by byte value, so the capital in "Loop" comes before all the small letters, and
    // "Loop" and "loop" end up far apart.
    const std::string table = "Loop             0007\n"
                              "a                0006\n"
                              "later            0010\n"
                              "loop             0008\n"
                              "m                0005\n"
                              "neg              ffff\n";
    const std::string xref = "Loop             0007 *0006 \n"
                             "a                0006 *0005 0009 0009 \n"
                             "later            0010 *0003 0001 0002 \n"
                             "loop             0008 *0007 \n"
                             "m                0005 *0004 \n"
                             "neg              ffff *0008 \n";
    // Defined on line 5, used on lines 2, 9 and 9.
    const std::string late_use = " nop\n fdb sym\n nop\n nop\nsym nop\n nop\n nop\n nop\n"
                                 " fdb sym+sym\n";
    // One definition and 24 uses make the 25 numbers: 0001 once, then 0002 and 0003 twelve times
    // each. The breaks after 10 and 21 numbers both fall within a run of equal numbers, hence 9
    // and 3 of the one, 8 and 4 of the other.
    const std::string refs25 =
        "s nop\n fdb s,s,s,s,s,s,s,s,s,s,s,s\n fdb s,s,s,s,s,s,s,s,s,s,s,s\n";
    // The width of what precedes the first number: 17 for the name column, 4 for the value and 2
    // for the space and star. Numbers on later rows line up under the first one.
    const std::string indent(23, ' ');
    // The label stands at address 0, so each of the 24 words is zero: 1 + 24 * 2 = 49 bytes, of
    // which only the first has to be set.
    bytes refs25_bytes(49, 0); // the label's nop, then 24 zero words
    refs25_bytes[0] = 0x01;
    const std::vector<e2e_case> cases = {
        {.name = "byte-wise name order, case kept, -1 as ffff",
         .run = {.sources = {{"p.asm", program}}, .options = {"nol", "s"}},
         .out = assembling("p.asm") + form_feed + table + form_feed + xref + counts(0, 0),
         .files = {{"p.s19", object}}},
        {.name = "definition first, then every use in order",
         .run = {.sources = {{"p.asm", late_use}}, .options = {"nol"}},
         .out = assembling("p.asm") + form_feed + "sym" + std::string(14, ' ') +
                "0005 *0005 0002 0009 0009 \n" + counts(0, 0),
         .files = {{"p.s19",
                    s1(0, {0x01, 0x00, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x0A}) +
                        s9()}}},
        {.name = "25 references: 10, then 11, then 4",
         .run = {.sources = {{"p.asm", refs25}}, .options = {"nol"}},
         .out = assembling("p.asm") + form_feed + "s" + std::string(16, ' ') + "0000 *0001 " +
                lines_of("0002 ", 9) + "\n" + indent + lines_of("0002 ", 3) + lines_of("0003 ", 8) +
                "\n" + indent + lines_of("0003 ", 4) + "\n" + counts(0, 0),
         .files = {{"p.s19", run_of(0, refs25_bytes) + s9()}}},
        {.name = "a label is checked by its first character only",
         .run = {.sources = {{"p.asm", "a.b-c nop\n_x nop\n.y nop\n"}},
                 .options = {"nol", "s", "nocre"}},
         .out = assembling("p.asm") + form_feed + symbol_row(".y", 2) + "\n" + symbol_row("_x", 1) +
                "\n" + symbol_row("a.b-c", 0) + "\n" + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x01}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// Memory is limited from outside until the symbols no longer fit, to pin down the message, the
// exit status and the files left behind.
TEST(SymbolTable, RunningOutOfMemoryIsAFatalStop) {
    // Needs a system that can limit a process's address space and a shell whose ulimit sets that
    // limit; elsewhere the test is skipped.
    SKIP_WITHOUT(host::need::address_space_limit, host::need::posix_shell);
    harness::scratch_dir dir;
    std::string source;
    char line[32];
    // All the labels differ, so each line adds a symbol. At 13 characters a line the source alone
    // is 7.8 million bytes, against a limit of 30000 units of 1024 bytes.
    for (int i = 0; i < 600000; ++i) {
        std::snprintf(line, sizeof line, "l%07d nop\n", i);
        source += line;
    }
    dir.write("m.asm", source);
    // The limit set in the shell carries over to the program, and exec replaces the shell with it,
    // so the status seen is the assembler's own.
    harness::run_result r = harness::run(
        "/bin/sh",
        {"-c", "ulimit -v 30000; exec '" + harness::program("asm-a") + "' m.asm - nol nocre"},
        dir.path());
    // 255 marks a fatal stop, as with an unknown option; in the error cases of this file the
    // status is the number of errors.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Out of memory\n");
    EXPECT_EQ(r.err, "fatal:  perror: Cannot allocate memory\n");
    // The source must be the one file left: no half-written object and no work file may remain.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"m.asm"});
}

// The index doubles in place as names come (1024 places, then 2048, 4096
// and 8192 for 3000 names): random names, defined and then used in a
// random order, must each be found in both passes with their values, in
// every layout the doublings leave, stretches that run round the index's
// end among them.
TEST(SymbolTable, RandomNamesThroughEveryGrowth) {
    // The fixed seed gives the same sequence of numbers on each run, so a failing program can be
    // made again. std::shuffle may draw on it differently in another standard library, so the
    // order of the uses can vary between platforms.
    std::mt19937 random(20270102);
    // Digits and $ are kept out of the first place, where they would give "Illegal Symbol Name";
    // later characters may be any of these.
    const std::string first = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_.";
    const std::string rest = first + "0123456789$";
    // The generator is not seeded again between programs, so each has other names; the trace says
    // which one failed.
    for (int program = 0; program < 12; ++program) {
        SCOPED_TRACE("program " + std::to_string(program));
        // Serves twice: it refuses a name drawn before, and it walks the names in byte order,
        // which is the order of the printed table.
        std::map<std::string, int> values;
        std::vector<std::string> names;
        std::string source;
        while (names.size() < 3000) {
            std::string name(1, first[random() % first.size()]);
            // Adds 0 to 14 characters, so names have 1 to 15, the most a label holds without the
            // "long" option.
            for (std::size_t n = random() % 15; n > 0; --n)
                name += rest[random() % rest.size()];
            // A name drawn twice is dropped, as defining it again would be an error. The value is
            // the count of names so far, so the values run from 0 to 2999 without gaps.
            if (!values.emplace(name, static_cast<int>(names.size())).second) continue;
            source += name + " equ " + std::to_string(names.size()) + "\n";
            names.push_back(name);
        }
        // From here on a name's place in the vector is no longer its value; the map alone still
        // links the two.
        std::shuffle(names.begin(), names.end(), random);
        for (const std::string &name : names)
            source += " fdb " + name + "\n";
        std::string table;
        for (const auto &[name, value] : values)
            table += symbol_row(name, value) + "\n";
        e2e::outcome r = e2e::run("asm-a", source, {"nol", "s", "nocre"});
        EXPECT_EQ(r.status, 0);
        // A name that could not be found would add a "symbol Undefined on pass 2" error, and a
        // wrong value would show in its row of the table, so comparing the whole output covers
        // both.
        EXPECT_EQ(r.out, assembling("p.asm") + form_feed + table + counts(0, 0));
    }
}

// Pass 2 takes the definitions in pass 1's order and keeps the names of
// the next few among the recent ones; every use, before or after its
// definition, near or far, must still find its own symbol, also among names
// that agree in their first 15 characters.
TEST(SymbolTable, UsesBeforeAndAfterTheirDefinitions) {
    std::mt19937 random(20270103);
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    // The first round keeps to names of 1 to 15 characters. The second gives the "long" option,
    // which the names running past 15 need in order to be told apart.
    for (bool long_names : {false, true}) {
        SCOPED_TRACE(long_names ? "long" : "short names");
        std::vector<std::string> names;
        std::map<std::string, int> seen;
        while (names.size() < 2000) {
            std::string name(1 + random() % 15, 'x');
            // The x's merely set the length; each is replaced by a random letter.
            for (char &c : name)
                c = letters[random() % letters.size()];
            // With long names on, some names run on from a 15-character one.
            if (long_names && random() % 4 == 0)
                name = names.empty() || names.back().size() != 15
                           ? std::string(15, 'q') + std::to_string(names.size())
                           : names.back() + "tail";
            // A name already seen is not added and the loop draws again, so the vector stays free
            // of duplicates and line i stays at address 2 * i. The numbers stored in the map are
            // not used afterwards.
            if (seen.emplace(name, static_cast<int>(names.size())).second) names.push_back(name);
        }
        // Line i holds 2 bytes at 2 * i: the address of a name some lines
        // before or after it, or far away.
        std::string source;
        srecord::bytes expected;
        // Signed on purpose: the target below can come out negative before it is clamped, which an
        // unsigned size would turn into a huge number.
        const int n = static_cast<int>(names.size());
        for (int i = 0; i < n; ++i) {
            // One use in eight goes anywhere in the program. The others fall between 4 lines
            // before and 19 lines after their own, the line itself included, so most refer forward
            // to one of the next definitions.
            int target = random() % 8 == 0 ? static_cast<int>(random() % n)
                                           : i - 4 + static_cast<int>(random() % 24);
            target = std::clamp(target, 0, n - 1);
            source += names[i] + " fdb " + names[target] + "\n";
            // High byte first, with the cast cutting the low one: target 300 stands at address
            // 600, $0258, and gives 02 58. The highest address, 2 * 1999, fits in the word easily.
            expected.push_back(static_cast<std::uint8_t>(2 * target >> 8));
            expected.push_back(static_cast<std::uint8_t>(2 * target));
        }
        // A copy, as "quiet" is shared with the other tests and must not gain the "long" option.
        std::vector<std::string> options = quiet;
        if (long_names) options.push_back("long");
        e2e::outcome r = e2e::run("asm-a", source, options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, assembling("p.asm") + counts(0, 0));
        EXPECT_EQ(srecord::object_bytes(r.file("p.s19")), expected);
    }
}

// The place of an error shows its pass. Bad and repeated names are found in pass 1, which ends the
// run without an "Assembling" heading; phasing errors and undefined names come in pass 2, behind
// that heading.
TEST(SymbolTable, DefinitionErrors) {
    const std::vector<e2e_case> cases = {
        {.name = "a label starting with a digit",
         .run = {.sources = {{"p.asm", "1abc nop\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Illegal Symbol Name") + counts(1, 0),
         .status = 1},
        {.name = "a label starting with $",
         .run = {.sources = {{"p.asm", " nop\n$lab nop\n"}}, .options = quiet},
         .out = error("p.asm", 2, "Illegal Symbol Name") + counts(1, 0),
         .status = 1},
        {.name = "an EQU name starting with a digit",
         .run = {.sources = {{"p.asm", "9x equ 1\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Illegal Symbol Name") + counts(1, 0),
         .status = 1},
        {.name = "a label defined twice",
         .run = {.sources = {{"p.asm", "a nop\na nop\n"}}, .options = quiet},
         .out = error("p.asm", 2, "Symbol Redefined") + counts(1, 0),
         .status = 1},
        {.name = "one trailing colon is dropped, a 15-character label may carry it",
         .run = {.sources = {{"p.asm", "loop: nop\nx:: nop\nabcdefghijklmno: nop\n"}},
                 .options = {"nol", "s", "nocre"}},
         .out = assembling("p.asm") + form_feed + symbol_row("abcdefghijklmno", 2) + "\n" +
                symbol_row("loop", 0) + "\n" + symbol_row("x:", 1) + "\n" + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x01}) + s9()}}},
        {.name = "loop: and loop name the same label",
         .run = {.sources = {{"p.asm", "loop: nop\nloop nop\n"}}, .options = quiet},
         .out = error("p.asm", 2, "Symbol Redefined") + counts(1, 0),
         .status = 1},
        {.name = "names differing in case are two symbols",
         .run = {.sources = {{"p.asm", "a nop\nA nop\n"}}, .options = {"nol", "s", "nocre"}},
         .out = assembling("p.asm") + form_feed + symbol_row("A", 1) + "\n" + symbol_row("a", 0) +
                "\n" + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01}) + s9()}}},
        {.name = "a value that changes in pass 2 is a phasing error; uses keep the pass-1 value",
         .run = {.sources = {{"p.asm", "x equ y\ny equ 5\n fdb x\n"}}, .options = quiet},
         .out = assembling("p.asm") + error("p.asm", 1, "Phasing Error") + counts(1, 0),
         .status = 1},
        // Pass 1 reserves nothing for the forward "later", so in pass 2 the
        // label and the local label behind it stand 2 bytes further on.
        {.name = "labels that move in pass 2 are phasing errors, local labels too",
         .run = {.sources = {{"p.asm", " rmb later\nlab nop\n1$ nop\n bra 1$\nlater equ 2\n"}},
                 .options = quiet},
         .out = assembling("p.asm") + error("p.asm", 2, "Phasing Error") +
                error("p.asm", 3, "Phasing Error") + counts(2, 0),
         .status = 2},
        {.name = "a name never defined: undefined on pass 2, value 0, not in the tables",
         .run = {.sources = {{"p.asm", " fdb nosuch+1\n"}}, .options = {"nol", "s"}},
         .out = assembling("p.asm") + error("p.asm", 1, "symbol Undefined on pass 2") + form_feed +
                form_feed + counts(1, 0),
         .status = 1},
        {.name = "names are case-sensitive in expressions",
         .run = {.sources = {{"p.asm", "Loop nop\n fdb loop\n"}}, .options = quiet},
         .out =
             assembling("p.asm") + error("p.asm", 2, "symbol Undefined on pass 2") + counts(1, 0),
         .status = 1},
        {.name = "a name longer than a label can hold is never defined",
         .run = {.sources =
                     {{"p.asm",
                       "abcdefghijklmnopq nop\n fdb abcdefghijklmnopq\n fdb abcdefghijklmno\n"}},
                 .options = quiet},
         .out = warning("p.asm", 1, "Label too long") + assembling("p.asm") +
                error("p.asm", 2, "symbol Undefined on pass 2") + counts(1, 0),
         .status = 1},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// The long form of ldaa (B6) takes three bytes and the short one (96) two. The values here would
// all fit the short form, so a B6 in the object proves that pass 2 kept to the size pass 1 had
// reserved, though it knows the value by then.
TEST(ForwardReferences, ForceTheSameFormsInPassTwo) {
    const std::string ok = assembling("p.asm") + counts(0, 0);
    std::string odd_lines; // uses on lines 10, 13, 26 and 2586 = 0x0A1A
    // The last line of the loop defines e, behind four long loads of three bytes each, so its
    // address must be 12. Were one of the four uses missed in pass 2, e would move and the word
    // $000C would not match.
    for (int line = 1; line <= 2587; ++line) {
        bool use = line == 10 || line == 13 || line == 26 || line == 2586;
        odd_lines += use ? " ldaa zz\n" : (line == 2587 ? "e nop\n" : "*\n");
    }
    // Defined after all its uses, so that the four loads are forward references.
    odd_lines += " fdb e\nzz equ $10\n";
    // Several rows end in "e nop" and "fdb e" as a probe: the word shows where e stands after the
    // lines under test. Two long loads put it at 6, while a short load under '<' followed by a
    // long one puts it at 5.
    const std::vector<e2e_case> cases = {
        {.name = "a forward reference takes the long form",
         .run = {.sources = {{"p.asm", " ldaa later\nlater equ $10\n"}}, .options = quiet},
         .out = ok,
         .files = {{"p.s19", s1(0, {0xB6, 0x00, 0x10}) + s9()}}},
        {.name = "with < it stays short",
         .run = {.sources = {{"p.asm", " ldaa <later\nlater equ $10\n"}}, .options = quiet},
         .out = ok,
         .files = {{"p.s19", s1(0, {0x96, 0x10}) + s9()}}},
        {.name = "a backward reference is short",
         .run = {.sources = {{"p.asm", "b equ 1\n ldaa b\n"}}, .options = quiet},
         .out = ok,
         .files = {{"p.s19", s1(0, {0x96, 0x01}) + s9()}}},
        {.name = "a defined symbol then a forward one: the line is long",
         .run = {.sources = {{"p.asm", "d equ 5\n ldaa d+f\nf equ 5\ne nop\n fdb e\n"}},
                 .options = quiet},
         .out = ok,
         .files = {{"p.s19", s1(0, {0xB6, 0x00, 0x0A, 0x01, 0x00, 0x03}) + s9()}}},
        {.name = "two forward references on a line consume two records",
         .run = {.sources = {{"p.asm",
                              " ldaa f+g\n ldaa h\nf equ 1\ng equ 2\nh equ 3\ne nop\n fdb e\n"}},
                 .options = quiet},
         .out = ok,
         .files = {{"p.s19",
                    s1(0, {0xB6, 0x00, 0x03, 0xB6, 0x00, 0x03, 0x01, 0x00, 0x06}) + s9()}}},
        {.name = "a record under < is consumed all the same",
         .run = {.sources = {{"p.asm", " ldaa <f\n ldaa g\nf equ 1\ng equ 2\ne nop\n fdb e\n"}},
                 .options = quiet},
         .out = ok,
         .files = {{"p.s19", s1(0, {0x96, 0x01, 0xB6, 0x00, 0x02, 0x01, 0x00, 0x05}) + s9()}}},
        {.name = "a name used twice before its definition and once after: long, long, short",
         .run = {.sources = {{"p.asm", " ldaa f\n ldaa f\nf equ $10\n ldaa f\n"}},
                 .options = quiet},
         .out = ok,
         .files = {{"p.s19", s1(0, {0xB6, 0x00, 0x10, 0xB6, 0x00, 0x10, 0x96, 0x10}) + s9()}}},
        {.name = "a name never defined is reported at each use",
         .run = {.sources = {{"p.asm", " ldaa nowhere\n ldaa nowhere\n"}}, .options = quiet},
         .out = assembling("p.asm") + error("p.asm", 1, "symbol Undefined on pass 2") +
                error("p.asm", 2, "symbol Undefined on pass 2") + counts(2, 0),
         .status = 2},
        {.name = "line numbers holding the bytes 10, 13 and 26",
         .run = {.sources = {{"p.asm", odd_lines}}, .options = quiet},
         .out = ok,
         .files = {{"p.s19", s1(0, {0xB6, 0x00, 0x10, 0xB6, 0x00, 0x10, 0xB6, 0x00, 0x10, 0xB6,
                                    0x00, 0x10, 0x01, 0x00, 0x0C}) +
                                 s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

TEST(ForwardReferences, MatchPastLine65535) {
    // Line 4465 is 70001 - 65536: a record cut to 16 bits would land there.
    std::string text = "d equ $10\n";
    for (int line = 2; line <= 70000; ++line)
        text += line == 4465 ? " ldaa d\n" : "*\n";
    text += " ldaa later\nlater equ $10\ne nop\n";
    // The table confirms the sizes: e stands at 5, behind the two bytes of the short load and the
    // three of the long one.
    e2e::check({.name = "70,003 lines",
                .run = {.sources = {{"big.asm", text}}, .options = {"nol", "s", "nocre"}},
                .out = assembling("big.asm") + form_feed + symbol_row("d", 0x10) + "\n" +
                       symbol_row("e", 5) + "\n" + symbol_row("later", 0x10) + "\n" + counts(0, 0),
                .files = {{"big.s19", s1(0, {0x96, 0x10, 0xB6, 0x00, 0x10, 0x01}) + s9()}}});
}

// Covers the ways a run can end: normally, after errors in pass 1 and by a fatal stop, both alone
// and with a user's file named Fwd_refs beside the source.
TEST(ForwardReferences, TheRecordFileNeverStaysAndNeverTouchesFwdRefs) {
    // Holds a control byte and both kinds of line end, so that even rewriting the same text with
    // other line ends would show as a change.
    const std::string keep = "keep me\n\x1a\r\n";
    const std::string fwd = " ldaa later\nlater equ $10\n";
    const std::string fwd_object = s1(0, {0xB6, 0x00, 0x10}) + s9();
    const std::vector<e2e_case> cases = {
        {.name = "normal end",
         .run = {.sources = {{"p.asm", fwd}}, .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", fwd_object}}},
        {.name = "end after pass-1 errors",
         .run = {.sources = {{"p.asm", fwd + " bogus\n"}}, .options = quiet},
         .out = error("p.asm", 3, "Unrecognized Mnemonic") + counts(1, 0),
         .status = 1},
        {.name = "fatal stop",
         .run = {.sources = {{"p.asm", fwd}}, .options = {"bad"}},
         .out = "\nUnrecognized option on command line\nValid options are:\n"
                "      nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
                "      noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
                "      o=FILE  sym=FILE  noi=FILE  map=FILE\n\n\n",
         .status = 255},
        {.name = "a file named Fwd_refs stays as it was",
         .run = {.sources = {{"p.asm", fwd}}, .options = quiet, .extra = {{"Fwd_refs", keep}}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", fwd_object}, {"Fwd_refs", keep}}},
        {.name = "a file named Fwd_refs stays after a fatal stop",
         .run = {.sources = {{"p.asm", fwd}}, .options = {"NOL"}, .extra = {{"Fwd_refs", keep}}},
         .out = "\nUnrecognized option on command line\nValid options are:\n"
                "      nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
                "      noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
                "      o=FILE  sym=FILE  noi=FILE  map=FILE\n\n\n",
         .status = 255},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// The record file is made beside the object, which the run writes anyway:
// a current folder that no one can write (not even root, /proc) is no
// obstacle, and nothing is left in either.
TEST(ForwardReferences, CurrentFolderThatCannotBeWritten) {
    // The test relies on /proc as a folder in which no file can be made, so it is skipped where
    // there is none.
    SKIP_WITHOUT(host::need::proc_files);
    harness::scratch_dir dir;
    dir.write("p.asm", " ldaa later\nlater equ $10\n");
    // The program runs in /proc while the source is named by its place in the scratch folder, so
    // the object has to go beside the source and not into the current folder.
    harness::run_result r =
        harness::run(harness::program("asm-a"), {dir.file("p.asm"), "-", "nol", "nocre"}, "/proc");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, assembling(dir.file("p.asm")) + counts(0, 0));
    EXPECT_EQ(dir.read("p.s19"), s1(0, {0xB6, 0x00, 0x10}) + s9());
    // Source and object are all that may be there; the record file made beside them must be gone.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.asm", "p.s19"}));
}

TEST(ForwardReferences, ALinkNamedFwdRefsAndItsTargetStay) {
    const std::string keep = "keep me\n\x1a\r\n";
    const std::string fwd = " ldaa later\nlater equ $10\n";
    // Opening the link to write would change the file it points to, so it is the content of
    // "target" that is compared.
    const e2e_case c = {.name = "a link named Fwd_refs and its target stay",
                        .run = {.sources = {{"p.asm", fwd}},
                                .options = quiet,
                                .extra = {{"target", keep}},
                                .links = {{"Fwd_refs", "target"}}},
                        .out = assembling("p.asm") + counts(0, 0),
                        .files = {{"p.s19", s1(0, {0xB6, 0x00, 0x10}) + s9()}, {"target", keep}}};
    // Asked before the case is run: a text means that its files or links cannot be made here and
    // becomes the reason for skipping, and a null pointer means go on.
    if (const char *why = e2e::cannot_set_up(c.run)) GTEST_SKIP() << why;
    e2e::check(c);
}

// The errors stand behind the "Assembling" heading and once per division, so pass 1 has to stay
// silent. It must, because a name not yet defined counts as 0 there: 10/later would be an error in
// pass 1, yet is 5 in pass 2.
TEST(ForwardReferences, DivisionByZero) {
    const std::vector<e2e_case> cases = {
        {.name = "pass 2 reports it, value 0, the expression read on",
         .run = {.sources = {{"p.asm", " fdb 1/0+5\n"}}, .options = quiet},
         .out = assembling("p.asm") + error("p.asm", 1, "Division by zero") + counts(1, 0),
         .status = 1},
        {.name = "remainder by zero",
         .run = {.sources = {{"p.asm", " fdb 7%0\n"}}, .options = quiet},
         .out = assembling("p.asm") + error("p.asm", 1, "Division by zero") + counts(1, 0),
         .status = 1},
        {.name = "each division reports",
         .run = {.sources = {{"p.asm", " fdb 1/0/0+3\n"}}, .options = quiet},
         .out = assembling("p.asm") + error("p.asm", 1, "Division by zero") +
                error("p.asm", 1, "Division by zero") + counts(2, 0),
         .status = 2},
        {.name = "pass 1 divides by a forward reference silently",
         .run = {.sources = {{"p.asm", " fdb 10/later\nlater equ 2\n"}}, .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x00, 0x05}) + s9()}}},
        {.name = "the expression still counts as read",
         .run = {.sources = {{"p.asm", " bra 1/0+4\n"}}, .options = quiet},
         .out = assembling("p.asm") + error("p.asm", 1, "Division by zero") + counts(1, 0),
         .status = 1},
        {.name = "both passes take the same size",
         .run = {.sources = {{"p.asm", " ldaa 1/0+5\ne nop\n fdb e\n"}}, .options = quiet},
         .out = assembling("p.asm") + error("p.asm", 1, "Division by zero") + counts(1, 0),
         .status = 1},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// A symbol as the cross-reference shows it, and the table of such symbols:
// sorted by name, ten lines on the first row and eleven on each after it.
struct xref_symbol {
    std::string name;
    int value;
    // The definition comes first and the uses follow in the order of the source; xref_table puts
    // its star before whichever entry is first.
    std::vector<int> lines;
};

// Takes the symbols by value and sorts its own copy, so the caller's vector keeps the order its
// indices rely on.
std::string xref_table(std::vector<xref_symbol> symbols) {
    // Compares names as text, not by the number in them: "n10" comes before "n2".
    std::sort(symbols.begin(), symbols.end(),
              [](const xref_symbol &a, const xref_symbol &b) { return a.name < b.name; });
    std::string xref;
    for (const xref_symbol &sym : symbols) {
        xref += symbol_row(sym.name, sym.value) + " *";
        for (std::size_t i = 0; i < sym.lines.size(); ++i) {
            // Breaks before entries 10, 21, 32 and so on, counted from 0, so 25 entries give rows
            // of 10, 11 and 4. No break comes after the last entry, even when its row is full.
            if (i >= 10 && (i - 10) % 11 == 0) xref += "\n" + std::string(23, ' ');
            char number[16];
            std::snprintf(number, sizeof number, "%04d ", sym.lines[i]);
            xref += number;
        }
        xref += "\n";
    }
    return xref;
}

// The cross-reference keeps each line as the change from the one before:
// here uses alternate between two symbols 2999 definitions apart (a change
// back and forth of two bytes each), a gap of 20000 lines follows, and the
// lines kept pass the first block of 65536 bytes. Every number must come
// back as it was, worked out here from the program.
TEST(CrossReference, LinesFarApartAndPastABlockComeBackExact) {
    // Kept in order of definition, so that an index is also the symbol's value: 0 is "first" and
    // 2999 is "last".
    std::vector<xref_symbol> symbols;
    std::string source;
    int line = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string name = i == 0 ? "first" : i == 2999 ? "last" : "f" + std::to_string(i);
        source += name + " equ " + std::to_string(i) + "\n";
        // The line count goes up before it is stored, so numbering starts at 1 and symbol i is
        // defined on line i + 1.
        symbols.push_back({name, i, {++line}});
    }
    // Writes one line that uses both symbols, so the count goes up once and the second symbol
    // takes the same number. The source and the expected lines must grow together here.
    auto use_both = [&](int a, int b) {
        source += " fdb " + symbols[a].name + "," + symbols[b].name + "\n";
        symbols[a].lines.push_back(++line);
        symbols[b].lines.push_back(line);
    };
    for (int i = 0; i < 12000; ++i)
        use_both(0, 2999);
    for (int i = 0; i < 20000; ++i)
        source += "*\n";
    // The filler bypasses use_both, so its lines have to be counted by hand.
    line += 20000;
    use_both(2999, 0);

    e2e::outcome r = e2e::run("asm-a", source, {"nol"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, assembling("p.asm") + "\f\n" + xref_table(symbols) + counts(0, 0));
}

// The table's sort and its counts share memory that depends on how many
// symbols there are and how large the index grew for them: counts on both
// sides of where the index's room runs short, odd and even, each print every
// symbol with its lines, worked out here.
TEST(CrossReference, EverySymbolAroundTheIndexSizes) {
    // Each count is a program of its own, from a single symbol to groups of three neighbouring
    // sizes.
    for (int count : {1, 2, 3, 340, 341, 342, 511, 512, 513}) {
        SCOPED_TRACE("symbols: " + std::to_string(count));
        std::vector<xref_symbol> symbols;
        std::string source;
        int line = 0;
        // Defined in descending order of name, used in ascending order.
        for (int i = count - 1; i >= 0; --i) {
            symbols.push_back({"n" + std::to_string(i), i, {++line}});
            source += symbols.back().name + " equ " + std::to_string(i) + "\n";
        }
        for (int i = count - 1; i >= 0; --i) {
            source += " fdb " + symbols[static_cast<std::size_t>(i)].name + "\n";
            symbols[static_cast<std::size_t>(i)].lines.push_back(++line);
        }
        e2e::outcome r = e2e::run("asm-a", source, {"nol"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, assembling("p.asm") + "\f\n" + xref_table(symbols) + counts(0, 0));
    }
}

} // namespace
