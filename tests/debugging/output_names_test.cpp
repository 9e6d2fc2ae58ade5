// The names of a run's outputs: o= names the object (several periods,
// folders), sym=, noi= and map= name their files; a name that is a source or
// that two outputs share stops the run before anything is written, and a
// failed run leaves every earlier output as it was.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// The object of one nop at address 0. In S104000001FA the count 04 covers two address bytes, the
// data byte 01 and the checksum; 04+00+00+01 makes 05, whose complement is FA.
const std::string nop_object = "S104000001FA\r\nS9030000FC\r\n";

// The three files of "start nop" in p.asm, worked out from their layouts.
const std::string start_symbols = "start equ $0000\n";
const std::string start_noice = "DEF start 0000\nFILE p.asm\nLINE 1 0000\nENDFILE\n";
// The references are empty because nothing in the program uses start. The closing newline is an
// ordinary literal, since a raw one would hold a backslash and an n.
const std::string start_map =
    R"({"version":1,"target":"a","files":["p.asm"],)"
    R"("lines":[{"file":0,"line":1,"address":0,"bytes":[1],"cycles":2}],)"
    R"("symbols":[{"name":"start","value":0,"file":0,"line":1,"references":[]}],)"
    R"("diagnostics":[]})"
    "\n";

// The whole output of a run refused for its option words, with no assembling line before it. A new
// option word changes this text too.
const std::string unknown_option_text = "\nUnrecognized option on command line\n"
                                        "Valid options are:\n"
                                        "      nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
                                        "      noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
                                        "      o=FILE  sym=FILE  noi=FILE  map=FILE\n\n\n";

// Rows without o= expect p.s19, the source's name with its ending replaced; those with it expect
// the name as given. A name cut at its first period would turn boot.v2.s19 into boot.s19, and
// out/rom.hex holds S-records in spite of its ending.
TEST(OutputNames, NamedByTheirWords) {
    // Designated initializers have to follow the order in which the struct declares its members,
    // so a field added to a row goes in its declared place. Of two sym= words the later one wins,
    // and first.sym is not among the expected files.
    const std::vector<e2e_case> cases = {
        {.name = "o= keeps every period of the name",
         .run = {.sources = {{"boot.v2.asm", " nop\n"}},
                 .options = {"nol", "nocre", "o=boot.v2.s19"}},
         .out = assembling("boot.v2.asm") + counts(0, 0),
         .files = {{"boot.v2.s19", nop_object}}},
        {.name = "o= into another folder, any ending",
         .run = {.sources = {{"src/p.asm", " nop\n"}},
                 .options = {"nol", "nocre", "o=out/rom.hex"},
                 .dirs = {"out"}},
         .out = assembling("src/p.asm") + counts(0, 0),
         .files = {{"out/rom.hex", nop_object}}},
        {.name = "sym=, noi= and map= in a folder, names of several periods",
         .run = {.sources = {{"p.asm", "start nop\n"}},
                 .options = {"nol", "nocre", "sym=out/p.v1.sym", "noi=out/p.v1.noi",
                             "map=out/p.v1.map"},
                 .dirs = {"out"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", nop_object},
                   {"out/p.v1.sym", start_symbols},
                   {"out/p.v1.noi", start_noice},
                   {"out/p.v1.map", start_map}}},
        {.name = "earlier files are replaced",
         .run =
             {.sources = {{"p.asm", "start nop\n"}},
              .options = {"nol", "nocre", "o=p.obj", "sym=p.sym", "noi=p.noi", "map=p.map"},
              .earlier = {{"p.obj", "old"}, {"p.sym", "old"}, {"p.noi", "old"}, {"p.map", "old"}}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.obj", nop_object},
                   {"p.sym", start_symbols},
                   {"p.noi", start_noice},
                   {"p.map", start_map}}},
        {.name = "the last word of a kind counts",
         .run = {.sources = {{"p.asm", "start nop\n"}},
                 .options = {"nol", "nocre", "sym=first.sym", "sym=last.sym"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", nop_object}, {"last.sym", start_symbols}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// Each of these stops with status 255 and leaves the folder as it was, the
// earlier object included.
TEST(OutputNames, SourcesAndSharedNamesStopTheRunFirst) {
    // An S9 record alone, unlike the object the nop sources would give, so an overwritten p.s19
    // could be told from the earlier one.
    const std::vector<e2e::file> earlier = {{"p.s19", "S9030000FC\r\n"}};
    // All rows but one expect the message without an assembling line, as names known from the
    // command line are compared first. An included file is not known until the source has been
    // read, so the map=defs.inc row has that line. A comparison of spelled names would miss
    // alias.txt, a hard link to p.asm. For out/../a.s19 and a.s19 the message uses the shorter
    // spelling. With gnu the message moves to the error output.
    const std::vector<e2e_case> cases = {
        {.name = "o= names the source",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"o=p.asm"}, .earlier = earlier},
         .out = "Output file p.asm is a source\n",
         .status = 255},
        {.name = "sym= names the second source",
         .run = {.sources = {{"p.asm", " nop\n"}, {"q.asm", " nop\n"}},
                 .options = {"sym=q.asm"},
                 .earlier = earlier},
         .out = "Output file q.asm is a source\n",
         .status = 255},
        {.name = "noi= names a source through another name of it",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"noi=alias.txt"},
                 .earlier = earlier,
                 .hard_links = {{"alias.txt", "p.asm"}}},
         .out = "Output file alias.txt is a source\n",
         .status = 255},
        {.name = "map= names an included file, known after the passes",
         .run = {.sources = {{"p.asm", " include defs.inc\n"}},
                 .options = {"nol", "map=defs.inc"},
                 .extra = {{"defs.inc", " nop\n"}},
                 .earlier = earlier},
         .out = assembling("p.asm") + "Output file defs.inc is a source\n",
         .status = 255},
        {.name = "sym= names the object named after the source",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"sym=p.s19"}, .earlier = earlier},
         .out = "Two outputs are named p.s19\n",
         .status = 255},
        {.name = "noi= and map= share a name",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"noi=p.out", "map=p.out"},
                 .earlier = earlier},
         .out = "Two outputs are named p.out\n",
         .status = 255},
        {.name = "two ways to one folder",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"o=out/../a.s19", "sym=a.s19"},
                 .earlier = earlier,
                 .dirs = {"out"}},
         .out = "Two outputs are named a.s19\n",
         .status = 255},
        {.name = "dep= and map= share a name",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"dep=p.d", "map=p.d"},
                 .earlier = earlier},
         .out = "Two outputs are named p.d\n",
         .status = 255},
        {.name = "in the GNU form",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"gnu", "o=p.asm"},
                 .earlier = earlier},
         .out = "",
         .err = "asm-a: fatal error: Output file p.asm is a source\n",
         .status = 255},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// Like the object, the files are whole or not there: every failed run
// leaves the earlier ones as they were, and no temporary.
TEST(OutputNames, FailedRunsLeaveEarlierFiles) {
    // The option words below ask for these three names, so a run that went through would replace
    // them all. There is no p.s19 here, as no row has an earlier object.
    const std::vector<e2e::file> earlier = {
        {"p.sym", "old\n"}, {"p.noi", "old\n"}, {"p.map", "old\n"}};
    const std::vector<std::string> words = {"nol", "nocre", "sym=p.sym", "noi=p.noi", "map=p.map"};
    // The output shows where a run stopped: a refused word gives the option text alone, an error
    // in pass 1 has no assembling line, and one in pass 2 comes after it. In the last two rows the
    // program assembles and a single output can't be made; the other file asked for must keep its
    // old text all the same, so one failure holds back both.
    const std::vector<e2e_case> cases = {
        {.name = "an error in pass 1",
         .run = {.sources = {{"p.asm", " frob\n"}}, .options = words, .earlier = earlier},
         .out = error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0),
         .status = 1},
        {.name = "an error in pass 2",
         .run = {.sources = {{"p.asm", " fdb nosuch\n"}}, .options = words, .earlier = earlier},
         .out =
             assembling("p.asm") + error("p.asm", 1, "symbol Undefined on pass 2") + counts(1, 0),
         .status = 1},
        {.name = "an unknown word",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"sym=p.sym", "noi=p.noi", "map=p.map", "bogus"},
                 .earlier = earlier},
         .out = unknown_option_text,
         .status = 255},
        {.name = "a word without its name is unknown",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"sym="}, .earlier = earlier},
         .out = unknown_option_text,
         .status = 255},
        {.name = "a folder in the symbol file's place",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"nol", "nocre", "noi=p.noi", "sym=out"},
                 .earlier = earlier,
                 .dirs = {"out"}},
         .out = assembling("p.asm") + "Can't create symbol file\n",
         .err = "fatal:  perror: Is a directory\n",
         .status = 255},
        {.name = "a folder in the map's place",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"nol", "nocre", "sym=p.sym", "map=out"},
                 .earlier = earlier,
                 .dirs = {"out"}},
         .out = assembling("p.asm") + "Can't create map file\n",
         .err = "fatal:  perror: Is a directory\n",
         .status = 255},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

} // namespace
