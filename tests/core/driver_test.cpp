// The run as a whole: command line, object file naming, source files and
// lines, diagnostics and the exit status.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_e2e.h"
#include "harness.h"

using namespace core_e2e;

namespace {

const std::string nop_only = " nop\n";
const std::string one_nop_object = "S104000001FA\r\nS9030000FC\r\n";
const std::string option_failure = "\nUnrecognized option on command line\n"
                                   "Valid options are:\n"
                                   "      nol  c  noc  s  nocre\n\n\n";

std::string repeat(const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

TEST(CommandLine, UsageOptionsAndOptionWords) {
    const std::string start_row = "start" + std::string(12, ' ') + "0000";
    const std::string start_xref = start_row + " *0001 \n";
    const std::string start_object = one_nop_object;
    const std::vector<e2e_case> cases = {
        {"no argument",
         {},
         {},
         "Usage:  @PROG@ [files] [- options]\n"
         "Example:  @PROG@ FILE1.ASM FILE2.ASM - nocre nol\n"
         "Valid options are:  nol  c  noc  s  nocre\n\n",
         1,
         {}},
        {"defaults: listing and cross-reference",
         {{"prog.asm", "start nop\n"}},
         {"prog.asm"},
         assembling("prog.asm") + "0001 0000 01" + std::string(24, ' ') + "start nop\n" +
             form_feed + start_xref + counts(0, 0),
         0,
         {{"prog.s19", start_object}}},
        {"- nol s: no listing, symbol table, cross-reference",
         {{"prog.asm", "start nop\n"}},
         {"prog.asm", "-", "nol", "s"},
         assembling("prog.asm") + form_feed + start_row + "\n" + form_feed + start_xref +
             counts(0, 0),
         0,
         {{"prog.s19", start_object}}},
        {"-nol loses its dash",
         {{"prog.asm", "start nop\n"}},
         {"prog.asm", "-nol"},
         assembling("prog.asm") + form_feed + start_xref + counts(0, 0),
         0,
         {{"prog.s19", start_object}}},
        {"nocre drops the cross-reference",
         {{"prog.asm", "start nop\n"}},
         {"prog.asm", "-", "nocre", "nol"},
         assembling("prog.asm") + counts(0, 0),
         0,
         {{"prog.s19", start_object}}},
        {"a lone dash is an empty word",
         {{"prog.asm", nop_only}},
         {"prog.asm", "-", "nocre"},
         assembling("prog.asm") + list(1, 0, {0x01}, " nop") + counts(0, 0),
         0,
         {{"prog.s19", one_nop_object}}},
        {"c then noc leaves counting off",
         {{"prog.asm", nop_only}},
         {"prog.asm", "-", "c", "noc", "nol", "nocre"},
         assembling("prog.asm") + counts(0, 0),
         0,
         {{"prog.s19", one_nop_object}}},
        {"noc then c counts",
         {{"prog.asm", nop_only}},
         {"prog.asm", "-", "noc", "c", "nol", "nocre"},
         assembling("prog.asm") + "  Cycles Counted:  2\n\n" + counts(0, 0),
         0,
         {{"prog.s19", one_nop_object}}},
        {"-nol -s: the second dash word is no option",
         {{"prog.asm", nop_only}},
         {"prog.asm", "-nol", "-s"},
         option_failure,
         255,
         {{"prog.s19", ""}}},
        {"- - stops on the second dash",
         {{"prog.asm", nop_only}},
         {"prog.asm", "-", "-"},
         option_failure,
         255,
         {{"prog.s19", ""}}},
        {"option words are case-sensitive",
         {{"prog.asm", nop_only}},
         {"prog.asm", "-", "NOL"},
         option_failure,
         255,
         {{"prog.s19", ""}}},
        {"an unknown word after good ones",
         {{"prog.asm", nop_only}},
         {"prog.asm", "-", "nol", "s", "cre"},
         option_failure,
         255,
         {{"prog.s19", ""}}},
        {"a lone dash: no sources, only the end record",
         {},
         {"-"},
         std::string(form_feed) + counts(0, 0),
         0,
         {{"-.s19", "S9030000FC\r\n"}}},
        {"-nol alone names the object file",
         {},
         {"-nol"},
         std::string(form_feed) + counts(0, 0),
         0,
         {{"-nol.s19", "S9030000FC\r\n"}}},
    };
    for (const e2e_case &c : cases)
        run_case(c);
}

TEST(CommandLine, FatalStopFlushesStandardOutputFirst) {
    harness::scratch_dir dir;
    dir.write("prog.asm", nop_only);
    std::string exe = harness::program("asm-a");
    harness::run_result r =
        harness::run("/bin/sh", {"-c", "'" + exe + "' prog.asm - bad >merged 2>&1"}, dir.path());
    EXPECT_EQ(r.status, 255);
    std::vector<std::string> got = harness::lines(dir.read("merged"));
    ASSERT_EQ(got.size(), 7u) << dir.read("merged");
    EXPECT_EQ(got[0], "");
    EXPECT_EQ(got[1], "Unrecognized option on command line");
    EXPECT_EQ(got[2], "Valid options are:");
    EXPECT_EQ(got[3].rfind("fatal:  perror: ", 0), 0u) << got[3];
    EXPECT_GT(got[3].size(), std::string("fatal:  perror: ").size());
    EXPECT_EQ(got[4], "      nol  c  noc  s  nocre");
    EXPECT_EQ(got[5], "");
    EXPECT_EQ(got[6], "");
}

TEST(ObjectFile, Naming) {
    const std::string p75(75, 'p');
    const std::string dir120(120, 'd');
    const std::string q75(75, 'q');
    const std::vector<e2e_case> cases = {
        {"extension replaced",
         {{"prog.asm", nop_only}},
         {"prog.asm", "-", "nol", "nocre"},
         assembling("prog.asm") + counts(0, 0),
         0,
         {{"prog.s19", one_nop_object}}},
        {"no extension",
         {{"prog", nop_only}},
         {"prog", "-", "nol", "nocre"},
         assembling("prog") + counts(0, 0),
         0,
         {{"prog.s19", one_nop_object}}},
        {"cut at the first dot of the own name",
         {{"a.b.c", nop_only}},
         {"a.b.c", "-", "nol", "nocre"},
         assembling("a.b.c") + counts(0, 0),
         0,
         {{"a.s19", one_nop_object}}},
        {"a dot in the directory part is kept",
         {{"src/rel.2/prog.asm", nop_only}},
         {"src/rel.2/prog.asm", "-", "nol", "nocre"},
         assembling("src/rel.2/prog.asm") + counts(0, 0),
         0,
         {{"src/rel.2/prog.s19", one_nop_object}}},
        {"parent directory",
         {{"prog.asm", nop_only}},
         {"../prog.asm", "-", "nol", "nocre"},
         assembling("../prog.asm") + counts(0, 0),
         0,
         {{"prog.s19", one_nop_object}},
         {"sub"},
         {},
         "sub"},
        {"an own name starting with a dot is kept whole",
         {{".prog.asm", nop_only}},
         {".prog.asm", "-", "nol", "nocre"},
         assembling(".prog.asm") + counts(0, 0),
         0,
         {{".prog.asm.s19", one_nop_object}}},
        {"a backslash separates too",
         {{"x.y\\prog.asm", nop_only}},
         {"x.y\\prog.asm", "-", "nol", "nocre"},
         assembling("x.y\\prog.asm") + counts(0, 0),
         0,
         {{"x.y\\prog.s19", one_nop_object}}},
        {"a stem of 75 characters",
         {{p75 + ".asm", nop_only}},
         {p75 + ".asm", "-", "nol", "nocre"},
         assembling(p75 + ".asm") + counts(0, 0),
         0,
         {{p75 + ".s19", one_nop_object}}},
        {"a stem of 76 characters",
         {{p75 + "p.asm", nop_only}},
         {p75 + "p.asm", "-", "nol", "nocre"},
         "First file name too long\n",
         255,
         {}},
        {"a long directory part with a 75-character stem",
         {{dir120 + "/" + q75 + ".asm", nop_only}},
         {dir120 + "/" + q75 + ".asm", "-", "nol", "nocre"},
         assembling(dir120 + "/" + q75 + ".asm") + counts(0, 0),
         0,
         {{dir120 + "/" + q75 + ".s19", one_nop_object}}},
        {"an argument ending in a slash",
         {},
         {"d/", "-", "nol"},
         "Can't create object file\n",
         255,
         {},
         {"d"}},
        {"a folder in the object file's place",
         {{"prog.asm", nop_only}},
         {"prog.asm", "-", "nol"},
         "Can't create object file\n",
         255,
         {},
         {"prog.s19"}},
        {"a stale object file is replaced",
         {{"prog.asm", nop_only}, {"prog.s19", repeat("stale bytes\n", 100)}},
         {"prog.asm", "-", "nol", "nocre"},
         assembling("prog.asm") + counts(0, 0),
         0,
         {{"prog.s19", one_nop_object}}},
    };
    for (const e2e_case &c : cases)
        run_case(c);
}

TEST(ObjectFile, NeverOverwritesASource) {
    const std::string source = " nop\n nop\n";
    const std::vector<e2e_case> cases = {
        {"the object file is the only source",
         {{"prog.s19", source}},
         {"prog.s19"},
         "Can't create object file\n",
         255,
         {{"prog.s19", source}}},
        {"the object file is the second source",
         {{"a.asm", nop_only}, {"a.s19", source}},
         {"a.asm", "a.s19", "-", "nol"},
         "Can't create object file\n",
         255,
         {{"a.s19", source}}},
        {"the object file is a link to a source",
         {{"x.asm", nop_only}, {"main.asm", source}},
         {"x.asm", "main.asm"},
         "Can't create object file\n",
         255,
         {{"main.asm", source}},
         {},
         {{"x.s19", "main.asm"}}},
        {"a missing source named like its object file leaves no file behind",
         {},
         {"prog.s19", "-", "nol"},
         "Can't create object file\n",
         255,
         {}},
    };
    for (const e2e_case &c : cases)
        run_case(c);
}

TEST(SourceFiles, OpeningAndEnd) {
    const std::vector<e2e_case> cases = {
        {"a missing source among several",
         {{"a.asm", nop_only}, {"c.asm", nop_only}},
         {"a.asm", "missing.asm", "c.asm", "-", "nol", "nocre"},
         "as: can't open missing.asm\n" + assembling("a.asm") + assembling("c.asm") + counts(0, 0),
         0,
         {{"a.s19", s1(0, {0x01}) + s1(1, {0x01}) + s9()}}},
        {"a directory as a source",
         {{"a.asm", nop_only}},
         {"a.asm", "d", "-", "nol", "nocre"},
         "as: can't open d\n" + assembling("a.asm") + counts(0, 0),
         0,
         {{"a.s19", one_nop_object}},
         {"d"}},
        {"END ends only the first of two files",
         {{"a.asm", " nop\n end\n bogus\n"}, {"b.asm", nop_only}},
         {"a.asm", "b.asm", "-", "nocre"},
         assembling("a.asm") + list(1, 0, {0x01}, " nop") + list(2, 1, {}, " end") +
             assembling("b.asm") + list(3, 1, {0x01}, " nop") + counts(0, 0),
         0,
         {{"a.s19", s1(0, {0x01}) + s1(1, {0x01}) + s9()}}},
        {"an empty source",
         {{"e.asm", ""}},
         {"e.asm", "-", "nocre"},
         assembling("e.asm") + counts(0, 0),
         0,
         {{"e.s19", s9()}}},
    };
    for (const e2e_case &c : cases)
        run_case(c);
}

TEST(Diagnostics, FileLineAndCounting) {
    const std::string label16 = "abcdefghijklmnop nop\n";
    const std::string xref15 = symbol_row("abcdefghijklmno", 0) + " *0001 \n";
    const std::vector<e2e_case> cases = {
        {"a warning with the listing on: printed twice, counted once",
         {{"p.asm", label16}},
         {"p.asm"},
         warning("p.asm", 1, "Label too long") + assembling("p.asm") +
             warning("p.asm", 1, "Label too long") + list(1, 0, {0x01}, "abcdefghijklmnop nop") +
             form_feed + xref15 + counts(0, 1),
         0,
         {{"p.s19", one_nop_object}}},
        {"a warning with the listing off: printed once, not counted",
         {{"p.asm", label16}},
         {"p.asm", "-", "nol"},
         warning("p.asm", 1, "Label too long") + assembling("p.asm") + form_feed + xref15 +
             counts(0, 0),
         0,
         {{"p.s19", one_nop_object}}},
        {"an error in the second file names it and its own line",
         {{"a.asm", " nop\n nop\n"}, {"b.asm", " nop\n bogus\n"}},
         {"a.asm", "b.asm"},
         error("b.asm", 2, "Unrecognized Mnemonic") + counts(1, 0),
         1,
         {{"a.s19", ""}}},
        {"a pass-2 error in the second file",
         {{"a.asm", " nop\n nop\n"}, {"b.asm", " nop\n fdb nosuch\n"}},
         {"a.asm", "b.asm", "-", "nol", "nocre"},
         assembling("a.asm") + assembling("b.asm") +
             error("b.asm", 2, "symbol Undefined on pass 2") + counts(1, 0),
         1,
         {{"a.s19", s1(0, {0x01, 0x01}) + s1(2, {0x01, 0x00, 0x00}) + s9()}}},
        {"a note cites the line counted over all files",
         {{"a.asm", " nop\n nop\n"}, {"b.asm", " zmb 100\n"}},
         {"a.asm", "b.asm", "-", "nocre"},
         "  NOTE (line 3):  Many bytes; listing abbreviated\n" +
             list(3, 2, {0, 0, 0, 0, 0, 0}, " zmb 100"),
         0,
         {{"a.s19", s1(0, {0x01, 0x01}) + run_of(2, bytes(100, 0)) + s9()}},
         {},
         {},
         {},
         true},
    };
    for (const e2e_case &c : cases)
        run_case(c);
}

TEST(Statements, FieldsAndDispatch) {
    const std::vector<std::string> quiet = {"p.asm", "-", "nol", "nocre"};
    const std::vector<e2e_case> cases = {
        {"mnemonics in any case",
         {{"p.asm", " NOP\n Nop\n\tnop\n"}},
         quiet,
         assembling("p.asm") + counts(0, 0),
         0,
         {{"p.s19", s1(0, {0x01, 0x01, 0x01}) + s9()}}},
        {"comment, empty and label-only lines are listed, not processed",
         {{"p.asm", "* nop\n; nop\n\nhere\n fdb here\nlab;text\n fdb lab\n"}},
         {"p.asm", "-", "nocre"},
         assembling("p.asm") + list(1, -1, {}, "* nop") + list(2, -1, {}, "; nop") +
             list(3, -1, {}, "") + list(4, -1, {}, "here") + list(5, 0, {0x00, 0x00}, " fdb here") +
             list(6, -1, {}, "lab;text") + list(7, 2, {0x00, 0x02}, " fdb lab") + counts(0, 0),
         0,
         {{"p.s19", s1(0, {0x00, 0x00, 0x00, 0x02}) + s9()}}},
        {"a star after blanks is a mnemonic",
         {{"p.asm", "  * text\n"}},
         quiet,
         error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0),
         1,
         {{"p.s19", ""}}},
        {"the label of an unknown mnemonic is still defined",
         {{"p.asm", "lab bogus\nlab nop\n"}},
         {"p.asm", "-", "nol", "s"},
         error("p.asm", 1, "Unrecognized Mnemonic") + error("p.asm", 2, "Symbol Redefined") +
             counts(2, 0),
         2,
         {{"p.s19", ""}}},
        {"a ten-letter mnemonic is too long and unknown",
         {{"p.asm", " abcdefghij\n"}},
         quiet,
         error("p.asm", 1, "Mnemonic/Directive too long") +
             error("p.asm", 1, "Unrecognized Mnemonic") + counts(2, 0),
         2,
         {{"p.s19", ""}}},
        {"a nine-letter mnemonic is only unknown",
         {{"p.asm", " abcdefghi\n"}},
         quiet,
         error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0),
         1,
         {{"p.s19", ""}}},
        {"counted cycles include the encoder's correction",
         {{"p.asm", " nop\n ldaa $10\n"}},
         {"p.asm", "-", "nol", "c", "nocre"},
         assembling("p.asm") + "  Cycles Counted:  5\n\n" + counts(0, 0),
         0,
         {{"p.s19", s1(0, {0x01, 0x96, 0x10}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        run_case(c);
}

TEST(Diagnostics, ExitStatusIsCappedBelowTheFatalStop) {
    for (int errors : {254, 255, 256, 300}) {
        std::string out;
        for (int line = 1; line <= errors; ++line)
            out += error("p.asm", line, "Unrecognized Mnemonic");
        run_case({"errors in pass 1",
                  {{"p.asm", repeat(" bogus\n", errors)}},
                  {"p.asm", "-", "nol"},
                  out + counts(errors, 0),
                  254,
                  {{"p.s19", ""}}});
    }
}

TEST(SourceLines, LengthLineEndsAndControlBytes) {
    const std::string long511 = "*" + std::string(510, 'a');
    const std::string tail89 = " nop" + std::string(85, ' ');
    const std::string long510 = "*" + std::string(509, 'a');
    const std::string prog_lf = "start nop\n ldaa start\n";
    const std::string prog_crlf = "start nop\r\n ldaa start\r\n";
    const std::string prog_out = assembling("p.asm") + list(1, 0, {0x01}, "start nop") +
                                 list(2, 1, {0x96, 0x00}, " ldaa start") + counts(0, 0);
    const std::string prog_obj = s1(0, {0x01, 0x96, 0x00}) + s9();
    const std::string two_nops = s1(0, {0x01, 0x01}) + s9();
    const std::vector<e2e_case> cases = {
        {"a 600-character line is read as 511 and 89",
         {{"p.asm", long511 + tail89 + "\n nop\n"}},
         {"p.asm", "-", "nocre"},
         assembling("p.asm") + list(1, -1, {}, long511) + list(2, 0, {0x01}, tail89) +
             list(3, 1, {0x01}, " nop") + counts(0, 0),
         0,
         {{"p.s19", two_nops}}},
        {"511 characters and a line feed leave an empty line",
         {{"p.asm", long511 + "\n nop\n"}},
         {"p.asm", "-", "nocre"},
         assembling("p.asm") + list(1, -1, {}, long511) + list(2, -1, {}, "") +
             list(3, 0, {0x01}, " nop") + counts(0, 0),
         0,
         {{"p.s19", one_nop_object}}},
        {"carriage returns do not count toward the 511",
         {{"p.asm", long510 + "\r\n nop\r\n"}},
         {"p.asm", "-", "nocre"},
         assembling("p.asm") + list(1, -1, {}, long510) + list(2, 0, {0x01}, " nop") + counts(0, 0),
         0,
         {{"p.s19", one_nop_object}}},
        {"line feed ends",
         {{"p.asm", prog_lf}},
         {"p.asm", "-", "nocre"},
         prog_out,
         0,
         {{"p.s19", prog_obj}}},
        {"carriage return and line feed ends",
         {{"p.asm", prog_crlf}},
         {"p.asm", "-", "nocre"},
         prog_out,
         0,
         {{"p.s19", prog_obj}}},
        {"a carriage return inside a line vanishes",
         {{"p.asm", "start n\rop\n ldaa st\rart\n"}},
         {"p.asm", "-", "nocre"},
         prog_out,
         0,
         {{"p.s19", prog_obj}}},
        {"a last line without a line feed",
         {{"p.asm", " nop\n nop"}},
         {"p.asm", "-", "nocre"},
         assembling("p.asm") + list(1, 0, {0x01}, " nop") + list(2, 1, {0x01}, " nop") +
             counts(0, 0),
         0,
         {{"p.s19", two_nops}}},
        {"NUL ends the text of its line",
         {{"p.asm", std::string(" nop\0 bogus\n nop\n", 17)}},
         {"p.asm", "-", "nocre"},
         assembling("p.asm") + list(1, 0, {0x01}, " nop") + list(2, 1, {0x01}, " nop") +
             counts(0, 0),
         0,
         {{"p.s19", two_nops}}},
        {"NUL first on a line gives an empty line",
         {{"p.asm", std::string("\0bogus\n nop\n", 12)}},
         {"p.asm", "-", "nocre"},
         assembling("p.asm") + list(1, -1, {}, "") + list(2, 0, {0x01}, " nop") + counts(0, 0),
         0,
         {{"p.s19", one_nop_object}}},
        {"0x1A ends the file, its line still counts",
         {{"p.asm", " nop\n nop\x1a bogus\n bogus\n"}},
         {"p.asm", "-", "nocre"},
         assembling("p.asm") + list(1, 0, {0x01}, " nop") + list(2, 1, {0x01}, " nop") +
             counts(0, 0),
         0,
         {{"p.s19", two_nops}}},
        {"0x1A first on a line",
         {{"p.asm", " nop\n\x1a\n bogus\n"}},
         {"p.asm", "-", "nocre"},
         assembling("p.asm") + list(1, 0, {0x01}, " nop") + counts(0, 0),
         0,
         {{"p.s19", one_nop_object}}},
    };
    for (const e2e_case &c : cases)
        run_case(c);
}

TEST(Output, ABrokenPipeStillWritesTheWholeObjectFile) {
    harness::scratch_dir dir;
    dir.write("prog.asm", repeat(" fcb 1,2,3,4,5,6\n", 5000));
    bytes bytes;
    for (int i = 0; i < 5000; ++i)
        for (int b = 1; b <= 6; ++b)
            bytes.push_back(b);
    std::string exe = harness::program("asm-a");
    harness::run_result r = harness::run(
        "/bin/sh", {"-c", "{ '" + exe + "' prog.asm; echo $? >status; } | head -1"}, dir.path());
    EXPECT_EQ(r.out, "\n");
    EXPECT_EQ(dir.read("status"), "0\n");
    EXPECT_EQ(dir.read("prog.s19"), run_of(0, bytes) + s9());
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"prog.asm", "prog.s19", "status"}));
}

TEST(Output, ClosedStandardStreamsNeverReachTheObjectFile) {
    harness::scratch_dir dir;
    dir.write("prog.asm", " ldaa later\nlater equ $10\n");
    std::string exe = harness::program("asm-a");
    harness::run_result r = harness::run(
        "/bin/sh", {"-c", "'" + exe + "' prog.asm - s <&- >&- 2>&-; echo $? >status"}, dir.path());
    EXPECT_EQ(dir.read("status"), "0\n");
    EXPECT_EQ(dir.read("prog.s19"), s1(0, {0xB6, 0x00, 0x10}) + s9());
}

TEST(Output, FailedWritesToStandardOutputChangeNothing) {
    harness::scratch_dir dir;
    dir.write("prog.asm", " ldaa later\nlater equ $10\n");
    std::string exe = harness::program("asm-a");
    harness::run_result r = harness::run(
        "/bin/sh", {"-c", "'" + exe + "' prog.asm - s >/dev/full 2>err; echo $? >status"},
        dir.path());
    EXPECT_EQ(dir.read("status"), "0\n");
    EXPECT_EQ(dir.read("err"), "");
    EXPECT_EQ(dir.read("prog.s19"), s1(0, {0xB6, 0x00, 0x10}) + s9());
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"err", "prog.asm", "prog.s19", "status"}));
}

} // namespace
