// dep=FILE: the make rule of a successful run, names escaped as make reads
// them, and no file at all after a failed run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "expect.h"

using namespace expect;
using e2e::e2e_case;

namespace {

// Checks the make rule that dep=FILE writes, together with the object and messages of the same
// run. The first test covers successful runs: which files become prerequisites, in what order and
// how they are spelled. The second stops the run at different points, from a bad option to
// creating the file itself, and expects no new rule. The object shared by the good runs is a
// single nop at 0000: its bytes 04+00+00+01 add up to 05, whose complement is the checksum FA.
const std::string nop_object = "S104000001FA\r\nS9030000FC\r\n";

TEST(DependencyFile, RulesOfASuccessfulRun) {
    // In the two-source case, src/a.asm and src/x.inc both find y.inc beside themselves, so
    // src/y.inc appears once. b.asm has none beside it and falls back on i=lib, which makes
    // lib/y.inc a prerequisite of its own and the source of the only nop. The target is the
    // object, named after the first source. Each include also gets an empty rule, so that make
    // does not stop when that file is later deleted; named sources get none. In the skipped-branch
    // case debug.inc does not exist, and the run still succeeds.
    const std::vector<e2e_case> cases = {
        {.name = "one source and no include",
         .run = {.sources = {{"p.asm", " nop\n"}}, .options = {"nol", "nocre", "dep=p.d"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", nop_object}, {"p.d", "p.s19: p.asm\n"}}},
        {.name = "two sources, includes in the order first read, each once",
         .run = {.sources = {{"src/a.asm", " include x.inc\n include y.inc\n include x.inc\n"},
                             {"b.asm", " include y.inc\n"}},
                 .options = {"nol", "nocre", "i=lib", "dep=out/a.d"},
                 .extra = {{"src/x.inc", " include y.inc\n"},
                           {"src/y.inc", ""},
                           {"lib/y.inc", " nop\n"}},
                 .dirs = {"out"}},
         .out = assembling("src/a.asm") + assembling("b.asm") + counts(0, 0),
         .files = {{"src/a.s19", nop_object},
                   {"out/a.d", "src/a.s19: src/a.asm b.asm src/x.inc src/y.inc lib/y.inc\n"
                               "\nsrc/x.inc:\n\nsrc/y.inc:\n\nlib/y.inc:\n"}}},
        {.name = "blanks, '#' and '$' escaped",
         .run = {.sources = {{"my prog.asm", " include \"a b#c$d.inc\"\n"}},
                 .options = {"nol", "nocre", "dep=my prog.d"},
                 .extra = {{"a b#c$d.inc", " nop\n"}}},
         .out = assembling("my prog.asm") + counts(0, 0),
         .files = {{"my prog.s19", nop_object},
                   {"my prog.d", "my\\ prog.s19: my\\ prog.asm a\\ b\\#c$$d.inc\n"
                                 "\na\\ b\\#c$$d.inc:\n"}}},
        {.name = "an include in a skipped branch is no prerequisite",
         .run = {.sources = {{"p.asm", " ifdef DEBUG\n include debug.inc\n endc\n nop\n"}},
                 .options = {"nol", "nocre", "dep=p.d"}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", nop_object}, {"p.d", "p.s19: p.asm\n"}}},
        {.name = "an earlier dependency file is replaced",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"nol", "nocre", "dep=p.d"},
                 .earlier = {{"p.d", "p.s19: p.asm old.inc\n\nold.inc:\n"}}},
         .out = assembling("p.asm") + counts(0, 0),
         .files = {{"p.s19", nop_object}, {"p.d", "p.s19: p.asm\n"}}},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

// Like the object, the dependency file is whole or not there: a failed run
// leaves an earlier one as it was, and no temporary.
TEST(DependencyFile, NoneAfterAFailedRun) {
    const std::string earlier = "p.s19: p.asm\n";
    // The pass 2 case has printed "Assembling" before its error, so the run fails late and the old
    // rule must still survive. In the fatal case dep=p.d comes before the bad option and has
    // already been read when the run stops. Fatal stops give status 255 in place of an error
    // count, and no counts line. The folder case assembles without error and fails only on
    // creating p.d. In the last case x.inc becomes known as a source only through the include, so
    // the clash is reported after the "Assembling" line, and its text must not be overwritten.
    const std::vector<e2e_case> cases = {
        {.name = "an error in pass 1",
         .run = {.sources = {{"p.asm", " frob\n"}}, .options = {"nol", "dep=p.d"}},
         .out = error("p.asm", 1, "Unrecognized Mnemonic") + counts(1, 0),
         .status = 1},
        {.name = "an error in pass 2 keeps the earlier file",
         .run = {.sources = {{"p.asm", " fdb nosuch\n"}},
                 .options = {"nol", "nocre", "dep=p.d"},
                 .earlier = {{"p.d", earlier}}},
         .out =
             assembling("p.asm") + error("p.asm", 1, "symbol Undefined on pass 2") + counts(1, 0),
         .status = 1},
        {.name = "a fatal stop keeps the earlier file",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"nol", "dep=p.d", "bogus"},
                 .earlier = {{"p.d", earlier}}},
         .out = "\nUnrecognized option on command line\nValid options are:\n"
                "      nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
                "      noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
                "      o=FILE  sym=FILE  noi=FILE  map=FILE\n\n\n",
         .status = 255},
        {.name = "a folder in its place",
         .run = {.sources = {{"p.asm", " nop\n"}},
                 .options = {"nol", "nocre", "dep=p.d"},
                 .dirs = {"p.d"}},
         .out = assembling("p.asm") + "Can't create dependency file\n",
         .err = "fatal:  perror: Is a directory\n",
         .status = 255},
        {.name = "a source in its place",
         .run = {.sources = {{"p.asm", " include x.inc\n"}},
                 .options = {"nol", "dep=x.inc"},
                 .extra = {{"x.inc", " nop\n"}}},
         .out = assembling("p.asm") + "Output file x.inc is a source\n",
         .status = 255},
    };
    for (const e2e_case &c : cases)
        e2e::check(c);
}

} // namespace
