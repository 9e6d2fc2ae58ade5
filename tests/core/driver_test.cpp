// The run as a whole: command line, object file naming, source files and
// lines, diagnostics and the exit status.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"
#include "harness.h"
#include "host.h"
#include "live_run.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// The leading blank matters: a word in the first column is taken as a label, as in "start nop", so
// nop has to stand further in to be read as the mnemonic.
const std::string nop_only = " nop\n";
// Count 04 covers two address bytes, one data byte and the checksum. The sum 04 + 00 + 00 + 01 =
// 05 has the complement FA. Lines end with CR LF on every host.
const std::string one_nop_object = "S104000001FA\r\nS9030000FC\r\n";
// Expected on standard output with status 255, and with no "Assembling" line before it, so the
// option words have to be judged before a source is processed.
const std::string option_failure = "\nUnrecognized option on command line\n"
                                   "Valid options are:\n"
                                   "      nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
                                   "      noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
                                   "      o=FILE  sym=FILE  noi=FILE  map=FILE\n\n\n";

// A count of zero or less gives the empty string.
std::string repeat(const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// Two kinds of refusal are kept apart here. A command line that names no source, or --help with
// more words, gets the usage and status 1, while a bad option word after a source gets the option
// list and status 255. A script can tell them apart by the status, so the two must not be merged.
TEST(CommandLine, UsageOptionsAndOptionWords) {
    const std::string usage =
        "Usage:  @PROG@ [files] [- options]\n"
        "        @PROG@ --lsp\n"
        "Example:  @PROG@ FILE1.ASM FILE2.ASM - nocre nol\n"
        "Valid options are:  nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
        "                    noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
        "                    o=FILE  sym=FILE  noi=FILE  map=FILE\n\n";
    // The name is padded to 17 columns (5 letters and 12 blanks) before its four-digit address.
    // The symbol table row and the cross-reference row both start with this text.
    const std::string start_row = "start" + std::string(12, ' ') + "0000";
    // The star marks the line that defines the symbol. The blank after the number belongs to the
    // output and is compared too.
    const std::string start_xref = start_row + " *0001 \n";
    const std::string start_object = one_nop_object;
    // Words under .options follow a lone dash on the command line, while .args are passed as
    // spelled. The first word that starts with a dash opens the options and loses that dash, so
    // "-nol" equals "- nol" and a lone dash leaves an empty word that is accepted. Later words are
    // matched as they stand, which is why "-s" after "-nol" and a second "-" are refused. Of c and
    // noc the last one given wins.
    const std::vector<e2e_case> cases = {
        {.name = "no argument", .run = {}, .out = usage, .status = 1},
        {.name = "defaults: listing and cross-reference",
         .run = {.sources = {{"prog.asm", "start nop\n"}}},
         .out = assembling("prog.asm") + "0001 0000 01" + std::string(24, ' ') + "start nop\n" +
                form_feed + start_xref + counts(0, 0),
         .files = {{"prog.s19", start_object}}},
        {.name = "- nol s: no listing, symbol table, cross-reference",
         .run = {.sources = {{"prog.asm", "start nop\n"}}, .options = {"nol", "s"}},
         .out = assembling("prog.asm") + form_feed + start_row + "\n" + form_feed + start_xref +
                counts(0, 0),
         .files = {{"prog.s19", start_object}}},
        {.name = "-nol loses its dash",
         .run = {.sources = {{"prog.asm", "start nop\n"}}, .args = {"-nol"}},
         .out = assembling("prog.asm") + form_feed + start_xref + counts(0, 0),
         .files = {{"prog.s19", start_object}}},
        {.name = "nocre drops the cross-reference",
         .run = {.sources = {{"prog.asm", "start nop\n"}}, .options = {"nocre", "nol"}},
         .out = assembling("prog.asm") + counts(0, 0),
         .files = {{"prog.s19", start_object}}},
        {.name = "a lone dash is an empty word",
         .run = {.sources = {{"prog.asm", nop_only}}, .options = {"nocre"}},
         .out = assembling("prog.asm") + list(1, 0, {0x01}, " nop") + counts(0, 0),
         .files = {{"prog.s19", one_nop_object}}},
        {.name = "c then noc leaves counting off",
         .run = {.sources = {{"prog.asm", nop_only}}, .options = {"c", "noc", "nol", "nocre"}},
         .out = assembling("prog.asm") + counts(0, 0),
         .files = {{"prog.s19", one_nop_object}}},
        {.name = "noc then c counts",
         .run = {.sources = {{"prog.asm", nop_only}}, .options = {"noc", "c", "nol", "nocre"}},
         .out = assembling("prog.asm") + "  Cycles Counted:  2\n\n" + counts(0, 0),
         .files = {{"prog.s19", one_nop_object}}},
        {.name = "-nol -s: the second dash word is no option",
         .run = {.sources = {{"prog.asm", nop_only}}, .args = {"-nol", "-s"}},
         .out = option_failure,
         .status = 255},
        {.name = "- - stops on the second dash",
         .run = {.sources = {{"prog.asm", nop_only}}, .options = {"-"}},
         .out = option_failure,
         .status = 255},
        {.name = "option words are case-sensitive",
         .run = {.sources = {{"prog.asm", nop_only}}, .options = {"NOL"}},
         .out = option_failure,
         .status = 255},
        {.name = "an unknown word after good ones",
         .run = {.sources = {{"prog.asm", nop_only}}, .options = {"nol", "s", "cre"}},
         .out = option_failure,
         .status = 255},
        // Without a source there is nothing to name the object after.
        {.name = "a lone dash and option words: the usage",
         .run = {.args = {"-", "nol"}},
         .out = usage,
         .status = 1},
        {.name = "-nol alone: the usage", .run = {.args = {"-nol"}}, .out = usage, .status = 1},
        {.name = "a lone dash: the usage", .run = {.args = {"-"}}, .out = usage, .status = 1},
        {.name = "gnu alone: the usage", .run = {.args = {"-gnu"}}, .out = usage, .status = 1},
        {.name = "--help with more words: the usage",
         .run = {.args = {"--help", "p.asm"}},
         .out = usage,
         .status = 1},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// A warning of pass 1 is on standard output before the fatal stop's system
// error (reading this process's own memory at 0 fails) goes to standard error.
TEST(CommandLine, FatalStopFlushesStandardOutputFirst) {
    // The label has 16 letters, one more than the 15 that are kept, which yields the warning. The
    // link has to open without trouble and fail when it is read; a file that cannot be opened
    // would give a counted error and status 1 instead of the fatal stop.
    const e2e::job j = {.extra = {{"prog.asm", "abcdefghijklmnop nop\n"}},
                        .links = {{"mem.asm", "/proc/self/mem"}}};
    // GTEST_SKIP returns from the function it stands in, so this check belongs in the test body
    // and must come before anything is set up in the folder.
    if (const char *why = e2e::cannot_set_up(j)) GTEST_SKIP() << why;
    SKIP_WITHOUT(host::need::proc_files, host::need::posix_shell);
    harness::scratch_dir dir;
    e2e::set_up(dir, j);
    std::string exe = harness::program("asm-a");
    // Both streams share one open file, so the order of the text in "merged" is the order of the
    // writes. Standard output is fully buffered when it goes to a file, so without a flush before
    // the system error the warning would land behind it. "2>&1" has to follow ">merged", or
    // standard error would go to the shell's old output. The quotes keep a program path with
    // blanks in one word.
    harness::run_result r = harness::run(
        "/bin/sh", {"-c", "'" + exe + "' prog.asm mem.asm - nol >merged 2>&1"}, dir.path());
    // The shell ends with the status of its last command, so this is the assembler's own 255.
    EXPECT_EQ(r.status, 255);
    // No "Assembling" line is expected, because the read fails in pass 1 and that line belongs to
    // pass 2.
    EXPECT_EQ(dir.read("merged"), warning("prog.asm", 1, "Label too long") +
                                      "fatal:  perror: Input/output error\n"
                                      "Error reading source file\n");
}

// The object file is named after the first source. The directory part, up to the last slash or
// backslash, is kept; the own name is cut at its first dot and ".s19" is added. So "a.b.c" gives
// "a.s19", and "src/rel.2/prog.asm" gives "src/rel.2/prog.s19" because the dot in "rel.2" is not
// part of the own name.
TEST(ObjectFile, Naming) {
    // The longest stem that is accepted; one more letter in the case below stops the run with
    // status 255.
    const std::string p75(75, 'p');
    // Together with the 75-letter stem this makes a path far beyond 75 characters, which shows
    // that the limit applies to the own name and not to the directory part.
    const std::string dir120(120, 'd');
    const std::string q75(75, 'q');
    // The slash makes this a folder and a file name, both with a blank and with characters of more
    // than one byte, so bytes above 0x7F must pass through the naming and the messages unchanged.
    const std::string utf8_stem = "Prüfstand €/Übung ä";
    // Some rows guard a special case of the naming rule. Cutting ".prog.asm" at its first dot
    // would leave an empty stem, so that name is kept whole. If the backslash did not separate,
    // "x.y\prog.asm" would become "x.s19". An argument ending in a slash has no own name at all
    // and fails without a system error, unlike the folder in the object's place. The stale object
    // has 1200 bytes against 26 new ones, so a file that was not truncated would show its old
    // tail.
    const std::vector<e2e_case> cases = {
        {.name = "extension replaced",
         .run = {.sources = {{"prog.asm", nop_only}}, .options = {"nol", "nocre"}},
         .out = assembling("prog.asm") + counts(0, 0),
         .files = {{"prog.s19", one_nop_object}}},
        {.name = "no extension",
         .run = {.sources = {{"prog", nop_only}}, .options = {"nol", "nocre"}},
         .out = assembling("prog") + counts(0, 0),
         .files = {{"prog.s19", one_nop_object}}},
        {.name = "cut at the first dot of the own name",
         .run = {.sources = {{"a.b.c", nop_only}}, .options = {"nol", "nocre"}},
         .out = assembling("a.b.c") + counts(0, 0),
         .files = {{"a.s19", one_nop_object}}},
        {.name = "a dot in the directory part is kept",
         .run = {.sources = {{"src/rel.2/prog.asm", nop_only}}, .options = {"nol", "nocre"}},
         .out = assembling("src/rel.2/prog.asm") + counts(0, 0),
         .files = {{"src/rel.2/prog.s19", one_nop_object}}},
        {.name = "parent directory",
         .run = {.args = {"../prog.asm", "-", "nol", "nocre"},
                 .extra = {{"prog.asm", nop_only}},
                 .cwd = "sub"},
         .out = assembling("../prog.asm") + counts(0, 0),
         .files = {{"prog.s19", one_nop_object}}},
        {.name = "an own name starting with a dot is kept whole",
         .run = {.sources = {{".prog.asm", nop_only}}, .options = {"nol", "nocre"}},
         .out = assembling(".prog.asm") + counts(0, 0),
         .files = {{".prog.asm.s19", one_nop_object}}},
        {.name = "a backslash separates too",
         .run = {.sources = {{"x.y\\prog.asm", nop_only}}, .options = {"nol", "nocre"}},
         .out = assembling("x.y\\prog.asm") + counts(0, 0),
         .files = {{"x.y\\prog.s19", one_nop_object}}},
        {.name = "a stem of 75 characters",
         .run = {.sources = {{p75 + ".asm", nop_only}}, .options = {"nol", "nocre"}},
         .out = assembling(p75 + ".asm") + counts(0, 0),
         .files = {{p75 + ".s19", one_nop_object}}},
        {.name = "a stem of 76 characters",
         .run = {.sources = {{p75 + "p.asm", nop_only}}, .options = {"nol", "nocre"}},
         .out = "First file name too long\n",
         .status = 255},
        {.name = "a long directory part with a 75-character stem",
         .run = {.sources = {{dir120 + "/" + q75 + ".asm", nop_only}}, .options = {"nol", "nocre"}},
         .out = assembling(dir120 + "/" + q75 + ".asm") + counts(0, 0),
         .files = {{dir120 + "/" + q75 + ".s19", one_nop_object}}},
        {.name = "an argument ending in a slash",
         .run = {.args = {"d/", "-", "nol"}, .dirs = {"d"}},
         .out = "Can't create object file\n",
         .status = 255},
        {.name = "a folder in the object file's place",
         .run = {.sources = {{"prog.asm", nop_only}}, .options = {"nol"}, .dirs = {"prog.s19"}},
         .out = "Can't create object file\n",
         .err = "fatal:  perror: Is a directory\n",
         .status = 255},
        {.name = "names in UTF-8, blanks among them",
         .run = {.sources = {{utf8_stem + ".asm", nop_only}}, .options = {"nol", "nocre"}},
         .out = assembling(utf8_stem + ".asm") + counts(0, 0),
         .files = {{utf8_stem + ".s19", one_nop_object}}},
        {.name = "a stale object file is replaced",
         .run = {.sources = {{"prog.asm", nop_only}},
                 .options = {"nol", "nocre"},
                 .extra = {{"prog.s19", repeat("stale bytes\n", 100)}}},
         .out = assembling("prog.asm") + counts(0, 0),
         .files = {{"prog.s19", one_nop_object}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// Creating the object file would empty a source of the same name, so the run has to stop with
// status 255 before it opens that file for writing.
TEST(ObjectFile, NeverOverwritesASource) {
    const std::string source = " nop\n nop\n";
    // The name comes from the first source, but the clash is looked for among the others too:
    // "a.asm" gives "a.s19", which is the second source. In the last row there is no file to
    // protect, so the missing source is an ordinary counted error with status 1, and no empty
    // "prog.s19" may be left behind.
    const std::vector<e2e_case> cases = {
        {.name = "the object file is the only source",
         .run = {.sources = {{"prog.s19", source}}},
         .out = "Can't create object file\n",
         .err = "fatal:  perror: File exists\n",
         .status = 255},
        {.name = "the object file is the second source",
         .run = {.sources = {{"a.asm", nop_only}, {"a.s19", source}}, .options = {"nol"}},
         .out = "Can't create object file\n",
         .err = "fatal:  perror: File exists\n",
         .status = 255},
        {.name = "a missing source named like its object file leaves no file behind",
         .run = {.args = {"prog.s19", "-", "nol"}},
         .out = "as: can't open prog.s19\n" + counts(1, 0),
         .status = 1},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// The names "x.s19" and "main.asm" have nothing in common, so comparing names would not find this
// clash; it takes a look at the file the link leads to. Writing through the link would destroy
// main.asm, whose bytes are therefore expected unchanged.
TEST(ObjectFile, NeverOverwritesASourceThroughALink) {
    const std::string source = " nop\n nop\n";
    const e2e_case c = {.name = "the object file is a link to a source",
                        .run = {.sources = {{"x.asm", nop_only}, {"main.asm", source}},
                                .links = {{"x.s19", "main.asm"}}},
                        .out = "Can't create object file\n",
                        .err = "fatal:  perror: File exists\n",
                        .status = 255,
                        .files = {{"main.asm", source}}};
    // Some hosts or accounts cannot create links; the test is then skipped with the reason rather
    // than failed.
    if (const char *why = e2e::cannot_set_up(c.run)) GTEST_SKIP() << why;
    e2e::check(c);
}

TEST(SourceFiles, OpeningAndEnd) {
    const std::vector<e2e_case> cases = {
        {.name = "a missing source among several",
         .run = {.args = {"a.asm", "missing.asm", "c.asm", "-", "nol", "nocre"},
                 .extra = {{"a.asm", nop_only}, {"c.asm", nop_only}}},
         .out = "as: can't open missing.asm\n" + counts(1, 0),
         .status = 1},
        {.name = "a directory as a source",
         .run = {.args = {"a.asm", "d", "-", "nol", "nocre"},
                 .extra = {{"a.asm", nop_only}},
                 .dirs = {"d"}},
         .out = "as: can't open d\n" + counts(1, 0),
         .status = 1},
        {.name = "END ends only the first of two files",
         .run = {.sources = {{"a.asm", " nop\n end\n bogus\n"}, {"b.asm", nop_only}},
                 .options = {"nocre"}},
         .out = assembling("a.asm") + list(1, 0, {0x01}, " nop") + list(2, 1, {}, " end") +
                assembling("b.asm") + list(3, 1, {0x01}, " nop") + counts(0, 0),
         .files = {{"a.s19", s1(0, {0x01}) + s1(1, {0x01}) + s9()}}},
        {.name = "an empty source",
         .run = {.sources = {{"e.asm", ""}}, .options = {"nocre"}},
         .out = assembling("e.asm") + counts(0, 0),
         .files = {{"e.s19", s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

TEST(Diagnostics, FileLineAndCounting) {
    // One letter over the limit of 15: the label is cut to "abcdefghijklmno", the name that the
    // cross-reference row shows.
    const std::string label16 = "abcdefghijklmnop nop\n";
    const std::string xref15 = symbol_row("abcdefghijklmno", 0) + " *0001 \n";
    const std::vector<e2e_case> cases = {
        {.name = "a warning with the listing on: printed twice, counted once",
         .run = {.sources = {{"p.asm", label16}}},
         .out = warning("p.asm", 1, "Label too long") + assembling("p.asm") +
                warning("p.asm", 1, "Label too long") + list(1, 0, {0x01}, "abcdefghijklmnop nop") +
                form_feed + xref15 + counts(0, 1),
         .files = {{"p.s19", one_nop_object}}},
        {.name = "a warning with the listing off: printed once, not counted",
         .run = {.sources = {{"p.asm", label16}}, .options = {"nol"}},
         .out = warning("p.asm", 1, "Label too long") + assembling("p.asm") + form_feed + xref15 +
                counts(0, 0),
         .files = {{"p.s19", one_nop_object}}},
        {.name = "an error in the second file names it and its own line",
         .run = {.sources = {{"a.asm", " nop\n nop\n"}, {"b.asm", " nop\n bogus\n"}}},
         .out = error("b.asm", 2, "Unrecognized Mnemonic") + counts(1, 0),
         .status = 1},
        {.name = "a pass-2 error in the second file",
         .run = {.sources = {{"a.asm", " nop\n nop\n"}, {"b.asm", " nop\n fdb nosuch\n"}},
                 .options = {"nol", "nocre"}},
         .out = assembling("a.asm") + assembling("b.asm") +
                error("b.asm", 2, "symbol Undefined on pass 2") + counts(1, 0),
         .status = 1},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// An address of -1 in list() stands for a row printed without one, as for comments, empty lines
// and lines with just a label. Such a label takes the address of the next byte: "here" is 0, its
// fdb fills two bytes, and so "lab" is 2.
TEST(Statements, FieldsAndDispatch) {
    const std::vector<std::string> quiet = {"nol", "nocre"};
    // A star opens a comment in the first column; after blanks it is looked up as a mnemonic and
    // fails. The second "lab" is reported as redefined, which proves that the first was entered
    // despite its unknown mnemonic. Ten letters give two errors for one line, and the exit status
    // is 2 to match. The cycle row adds 2 for nop and 3 for ldaa with a one-byte address, which
    // makes 5.
    const std::vector<e2e_case> cases = {
        {.name = "mnemonics in any case",
         .run = {.sources = {{"p.asm", " NOP\n Nop\n\tnop\n"}}, .options = quiet},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x01, 0x01}) + s9()}}},
        {.name = "comment, empty and label-only lines are listed, not processed",
         .run = {.sources = {{"p.asm", "* nop\n; nop\n\nhere\n fdb here\nlab;text\n fdb lab\n"}},
                 .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, -1, {}, "* nop") + list(2, -1, {}, "; nop") +
                list(3, -1, {}, "") + list(4, -1, {}, "here") +
                list(5, 0, {0x00, 0x00}, " fdb here") + list(6, -1, {}, "lab;text") +
                list(7, 2, {0x00, 0x02}, " fdb lab") + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x00, 0x00, 0x00, 0x02}) + s9()}}},
        {.name = "a star after blanks is a mnemonic",
         .run = {.sources = {{"p.asm", "  * text\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0),
         .status = 1},
        {.name = "the label of an unknown mnemonic is still defined",
         .run = {.sources = {{"p.asm", "lab bogus\nlab nop\n"}}, .options = {"nol", "s"}},
         .out = error("p.asm", 1, "Unrecognized Mnemonic") + error("p.asm", 2, "Symbol Redefined") +
                counts(2, 0),
         .status = 2},
        {.name = "a ten-letter mnemonic is too long and unknown",
         .run = {.sources = {{"p.asm", " abcdefghij\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Mnemonic/Directive too long") +
                error("p.asm", 1, "Unrecognized Mnemonic") + counts(2, 0),
         .status = 2},
        {.name = "a nine-letter mnemonic is only unknown",
         .run = {.sources = {{"p.asm", " abcdefghi\n"}}, .options = quiet},
         .out = error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0),
         .status = 1},
        {.name = "counted cycles include the encoder's correction",
         .run = {.sources = {{"p.asm", " nop\n ldaa $10\n"}}, .options = {"nol", "c", "nocre"}},
         .out = assembling("p.asm") + "  Cycles Counted:  5\n\n" + counts(0, 0),
         .files = {{"p.s19", s1(0, {0x01, 0x96, 0x10}) + s9()}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// The exit status is the number of errors up to 254, because 255 means a fatal stop. A status
// holds eight bits, so without the cap 256 errors would come out as 0 and look like success, and
// 300 as 44. The printed count is not capped.
TEST(Diagnostics, ExitStatusIsCappedBelowTheFatalStop) {
    for (int errors : {254, 255, 256, 300}) {
        std::string out;
        for (int line = 1; line <= errors; ++line)
            out += error("p.asm", line, "Unrecognized Mnemonic");
        e2e::check({.name = "errors in pass 1",
                    .run = {.sources = {{"p.asm", repeat(" bogus\n", errors)}}, .options = {"nol"}},
                    .out = out + counts(errors, 0),
                    .status = 254});
    }
}

TEST(SourceLines, LengthLineEndsAndControlBytes) {
    // One star and 510 letters make 511 characters, the longest line that is taken whole.
    const std::string long511 = "*" + std::string(510, 'a');
    // 4 + 85 = 89 characters bring the line to 600. They begin with " nop", so if the rest were
    // read as a line of its own it would add a byte to the object and shift the line numbers.
    const std::string tail89 = " nop" + std::string(85, ' ');
    const std::string long510 = "*" + std::string(509, 'a');
    // "start" is 0 and known before it is used, so ldaa takes the one-byte address form 96 00. The
    // rows for the different line ends share one listing and one object, since carriage returns
    // are dropped before the text is parsed or listed.
    const std::string prog_lf = "start nop\n ldaa start\n";
    const std::string prog_crlf = "start nop\r\n ldaa start\r\n";
    const std::string prog_out = assembling("p.asm") + list(1, 0, {0x01}, "start nop") +
                                 list(2, 1, {0x96, 0x00}, " ldaa start") + counts(0, 0);
    const std::string prog_obj = s1(0, {0x01, 0x96, 0x00}) + s9();
    const std::string two_nops = s1(0, {0x01, 0x01}) + s9();
    const std::vector<e2e_case> cases = {
        {.name = "a 600-character line keeps its first 511, the rest is skipped",
         .run = {.sources = {{"p.asm", long511 + tail89 + "\n nop\n"}}, .options = {"nocre"}},
         .out = warning("p.asm", 1, "Line too long") + assembling("p.asm") +
                warning("p.asm", 1, "Line too long") + list(1, -1, {}, long511) +
                list(2, 0, {0x01}, " nop") + counts(0, 1),
         .files = {{"p.s19", one_nop_object}}},
        {.name = "511 characters and a line feed are one line",
         .run = {.sources = {{"p.asm", long511 + "\n nop\n"}}, .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, -1, {}, long511) + list(2, 0, {0x01}, " nop") +
                counts(0, 0),
         .files = {{"p.s19", one_nop_object}}},
        {.name = "carriage returns do not count toward the 511",
         .run = {.sources = {{"p.asm", long510 + "\r\n nop\r\n"}}, .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, -1, {}, long510) + list(2, 0, {0x01}, " nop") +
                counts(0, 0),
         .files = {{"p.s19", one_nop_object}}},
        {.name = "line feed ends",
         .run = {.sources = {{"p.asm", prog_lf}}, .options = {"nocre"}},
         .out = prog_out,
         .files = {{"p.s19", prog_obj}}},
        {.name = "carriage return and line feed ends",
         .run = {.sources = {{"p.asm", prog_crlf}}, .options = {"nocre"}},
         .out = prog_out,
         .files = {{"p.s19", prog_obj}}},
        {.name = "a carriage return inside a line vanishes",
         .run = {.sources = {{"p.asm", "start n\rop\n ldaa st\rart\n"}}, .options = {"nocre"}},
         .out = prog_out,
         .files = {{"p.s19", prog_obj}}},
        {.name = "a last line without a line feed",
         .run = {.sources = {{"p.asm", " nop\n nop"}}, .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, 0, {0x01}, " nop") + list(2, 1, {0x01}, " nop") +
                counts(0, 0),
         .files = {{"p.s19", two_nops}}},
        {.name = "NUL ends the text of its line",
         .run = {.sources = {{"p.asm", std::string(" nop\0 bogus\n nop\n", 17)}},
                 .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, 0, {0x01}, " nop") + list(2, 1, {0x01}, " nop") +
                counts(0, 0),
         .files = {{"p.s19", two_nops}}},
        {.name = "NUL first on a line gives an empty line",
         .run = {.sources = {{"p.asm", std::string("\0bogus\n nop\n", 12)}}, .options = {"nocre"}},
         .out =
             assembling("p.asm") + list(1, -1, {}, "") + list(2, 0, {0x01}, " nop") + counts(0, 0),
         .files = {{"p.s19", one_nop_object}}},
        {.name = "0x1A ends the file, its line still counts",
         .run = {.sources = {{"p.asm", " nop\n nop\x1a bogus\n bogus\n"}}, .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, 0, {0x01}, " nop") + list(2, 1, {0x01}, " nop") +
                counts(0, 0),
         .files = {{"p.s19", two_nops}}},
        {.name = "0x1A first on a line",
         .run = {.sources = {{"p.asm", " nop\n\x1a\n bogus\n"}}, .options = {"nocre"}},
         .out = assembling("p.asm") + list(1, 0, {0x01}, " nop") + counts(0, 0),
         .files = {{"p.s19", one_nop_object}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// Losing the reader of the listing must neither end the program by a signal nor cut the object
// file short.
TEST(Output, ABrokenPipeStillWritesTheWholeObjectFile) {
    harness::scratch_dir dir;
    // 5000 lines of six bytes give 30000 bytes, which fit the 16-bit addresses, and a listing
    // larger than a pipe usually holds, so the program still has output to write when the reader
    // goes away.
    dir.write("prog.asm", repeat(" fcb 1,2,3,4,5,6\n", 5000));
    // From here on the name means this variable and hides the type of the same name.
    bytes bytes;
    for (int i = 0; i < 5000; ++i)
        for (int b = 1; b <= 6; ++b)
            bytes.push_back(b);
    // The reader of the listing goes away once it begins.
    live::run run(harness::program("asm-a"), {"prog.asm"}, dir.path());
    // Closing the output before anything was written would test a different case, so the order is
    // wait, close, finish. ASSERT ends the test here because the later steps mean nothing without
    // output.
    ASSERT_TRUE(live::wait_until([&] { return run.output_started(); }));
    run.close_output();
    // A program killed by the broken pipe would not end with 0, and the lost listing is not
    // counted as an error.
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(dir.read("prog.s19"), run_of(0, bytes) + s9());
    // The folder holds the source and the object and nothing else, so no temporary file may stay
    // behind.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"prog.asm", "prog.s19"}));
}

// POSIX gives a newly opened file the lowest free descriptor. With the standard streams closed,
// the object file could get the number of standard output or standard error, and the listing or a
// message would be written into it.
TEST(Output, ClosedStandardStreamsNeverReachTheObjectFile) {
    harness::scratch_dir dir;
    // "later" is not yet known when pass 1 meets it, so ldaa is given the two-byte address form B6
    // 00 10, although $10 alone would fit the shorter 96 10. Pass 2 has to keep that size, or the
    // addresses of the two passes would differ.
    dir.write("prog.asm", " ldaa later\nlater equ $10\n");
    EXPECT_EQ(
        harness::run_without_streams(harness::program("asm-a"), {"prog.asm", "-", "s"}, dir.path()),
        0);
    // Comparing the whole file shows any listing or symbol table text that strayed into it; the
    // option "s" adds the table to what is printed.
    EXPECT_EQ(dir.read("prog.s19"), s1(0, {0xB6, 0x00, 0x10}) + s9());
}

} // namespace
