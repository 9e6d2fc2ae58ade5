// --help and --version answer alone and touch no file; any other word that
// starts the command line with '-' is refused and leaves nothing behind.
#include <gtest/gtest.h>

#include "harness.h"
#include "host.h"

namespace {

// Each case starts one program with a command line in a fresh scratch folder, then compares exit
// status, standard error and standard output with what the case expects and requires the folder to
// be empty afterwards. The expected texts come from the builders and constants between the fixture
// and the table, so programs and spellings that must answer alike share one text. Help is compared
// loosely, as wanted lines in order, while versions and refusals must match line for line. The run
// without arguments has a test of its own, because its text holds the program's path.
struct command_line {
    const char *name;
    // The bare name, such as "asm-a". harness::program turns it into the path that is started,
    // while the expected help and version texts keep the bare name.
    const char *program;
    std::vector<std::string> args;
    int status;
    // Exact standard output; for help, the lines that must be in it, in order.
    std::vector<std::string> out_lines;
    // True compares the whole list of lines. False lets other lines stand before, between and
    // after the wanted ones.
    bool exact;
    // The default makes silence the rule: a case that leaves this out fails on whatever is written
    // to standard error.
    std::string err = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// command_line. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const command_line &c, std::ostream *os) {
    *os << c.name;
}

class CommandLine : public testing::TestWithParam<command_line> {};

// The EXPECT checks don't end the test, so one run shows a wrong status, a wrong text and a stray
// file together.
TEST_P(CommandLine, AnswersAndLeavesNoFile) {
    const command_line &c = GetParam();
    // Nothing is put into the folder, not even the p.asm that some cases name. Those cases
    // therefore also show that a bad option word is reported ahead of a missing source.
    harness::scratch_dir dir;
    harness::run_result r = harness::run(harness::program(c.program), c.args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    std::vector<std::string> got = harness::lines(r.out);
    if (c.exact) {
        EXPECT_EQ(got, c.out_lines);
    } else {
        // Carries the position of the last match from one wanted line to the next, which is what
        // enforces the order. With output A, x, B and wanted lines A, B, the search for B starts
        // at A and ends on the third line.
        auto at = got.begin();
        for (const std::string &want : c.out_lines) {
            // The search starts on the last match itself, not behind it, which is enough while the
            // wanted lines of a case all differ. Once a line is missing, the position stays at the
            // end and every later line is reported too, so the first report is the one to read.
            at = std::find(at, got.end(), want);
            EXPECT_NE(at, got.end()) << "missing, or out of order: [" << want << "]\n" << r.out;
        }
    }
    // Runs for refused command lines as well as answered ones: no object, listing or other file
    // may be left by either.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
    // Within a terminal's 80 columns, but for the program's path, which the
    // text names as it was started.
    for (const std::string &line : got) {
        // The length of the path depends on where the programs were built, so a line that holds it
        // can't be held to a width.
        if (line.find(harness::program(c.program)) == std::string::npos) {
            // size() counts bytes, which equals columns only for plain ASCII text. A character of
            // several bytes would count more than once here.
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
}

// Shared by the help of all three programs, where it is the last wanted line and so must follow
// the options.
std::string manual_line(const std::string &program) {
    return "The manual: " + host::manual_pointer(program);
}

// TOOLS_VERSION has to be a string literal, because it is joined to the " " before it at compile
// time. The cases compare these two lines exactly, so a third line of version output would fail
// them.
std::vector<std::string> version_text(const std::string &program) {
    return {program + " " TOOLS_VERSION,
            "Copyright (c) the crosstools authors; MIT licence, no warranty"};
}

// The two assemblers share this text, and the program's name enters only the first and the last
// line. Each string must equal a whole output line, spaces included. As the help cases aren't
// exact, an option added to the programs but not here goes unnoticed, while one removed or
// reworded there fails.
std::vector<std::string> assembler_help(const std::string &program) {
    return {"Usage:  " + program + " FILE... [- OPTION...]",
            "  nol    no listing",
            "  c      count cycles",
            "  noc    do not count cycles",
            "  s      print the symbol table",
            "  nocre  no cross-reference",
            "  gnu    diagnostics on standard error as FILE:LINE: error: MESSAGE",
            "  noskip leave the lines that conditions skip out of the listing",
            "  noexp  list a macro's call without the lines of its expansion",
            "  long   labels and symbols keep 63 characters, not 15",
            "  i=DIR  look for included files in DIR too (after the including",
            "         file's folder; several i= words are searched in order)",
            "  d=NAME[=VALUE]",
            "         define the symbol NAME as VALUE (1 without one) before pass 1",
            "  dep=FILE",
            "         write a make rule of the object's sources and included",
            "         files to FILE when the run succeeds",
            "  prec   operators ranked as in C, not read strictly left to right",
            "  precwarn  warn where ranking the operators would change a value",
            "  o=FILE name the object file FILE",
            "  sym=FILE",
            "         write the symbols to FILE as EQU lines that a source can include",
            "  noi=FILE",
            "         write the symbols and each line's address to FILE as NoICE",
            "         debugger commands",
            "  map=FILE",
            "         write every line's address and bytes, the symbols and their",
            "         uses, and the warnings to FILE as JSON",
            "  -h, --help     print this help and exit",
            "  -V, --version  print the version and exit",
            "  --lsp          serve the Language Server Protocol to an editor on",
            "                 standard input and output",
            manual_line(program)};
}

// Checked in order but not exactly, like the assemblers' help, so a new converter option is
// covered only once its line is added here.
const std::vector<std::string> converter_help = {
    "Usage:  srec-bin [OPTION]... FILE...",
    "  -o FILE              name the image FILE (one input file only)",
    "  --fill BYTE          fill the holes with BYTE instead of 0xFF",
    "  --base ADDR          start the image at ADDR instead of the lowest address",
    "  --size N             pad the image with the fill to exactly N bytes",
    "  --ignore-checksums   take records whose count or checksum is wrong",
    "  -h, --help           print this help and exit",
    "  -V, --version        print the version and exit",
    manual_line("srec-bin")};

// Compared exactly, so a new option word must be added here, and also to the usage text at the end
// of the file, which lists the same words in another layout.
const std::vector<std::string> unknown_word = {
    "",
    "Unrecognized option on command line",
    "Valid options are:",
    "      nol  c  noc  s  nocre  gnu  noskip  prec  precwarn",
    "      noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE",
    "      o=FILE  sym=FILE  noi=FILE  map=FILE",
    "",
    ""};

// Under "gnu" the refusal leaves standard output empty and goes to standard error as one line,
// even though "gnu" comes after the bad word; the message gives that word without its dash, "x"
// for "-x". The lambda turns .name into the test's name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cli, CommandLine,
    testing::Values(command_line{.name = "AsmAHelp",
                                 .program = "asm-a",
                                 .args = {"--help"},
                                 .status = 0,
                                 .out_lines = assembler_help("asm-a"),
                                 .exact = false},
                    command_line{.name = "AsmAShortHelp",
                                 .program = "asm-a",
                                 .args = {"-h"},
                                 .status = 0,
                                 .out_lines = assembler_help("asm-a"),
                                 .exact = false},
                    command_line{.name = "AsmBHelp",
                                 .program = "asm-b",
                                 .args = {"--help"},
                                 .status = 0,
                                 .out_lines = assembler_help("asm-b"),
                                 .exact = false},
                    command_line{.name = "AsmAVersion",
                                 .program = "asm-a",
                                 .args = {"--version"},
                                 .status = 0,
                                 .out_lines = version_text("asm-a"),
                                 .exact = true},
                    command_line{.name = "AsmAShortVersion",
                                 .program = "asm-a",
                                 .args = {"-V"},
                                 .status = 0,
                                 .out_lines = version_text("asm-a"),
                                 .exact = true},
                    command_line{.name = "AsmBVersion",
                                 .program = "asm-b",
                                 .args = {"-V"},
                                 .status = 0,
                                 .out_lines = version_text("asm-b"),
                                 .exact = true},
                    command_line{.name = "SrecBinHelp",
                                 .program = "srec-bin",
                                 .args = {"--help"},
                                 .status = 0,
                                 .out_lines = converter_help,
                                 .exact = false},
                    command_line{.name = "SrecBinShortHelp",
                                 .program = "srec-bin",
                                 .args = {"-h"},
                                 .status = 0,
                                 .out_lines = converter_help,
                                 .exact = false},
                    command_line{.name = "SrecBinVersion",
                                 .program = "srec-bin",
                                 .args = {"--version"},
                                 .status = 0,
                                 .out_lines = version_text("srec-bin"),
                                 .exact = true},
                    // Not alone: the words are option words, and unknown ones.
                    command_line{.name = "AsmAHelpAfterASource",
                                 .program = "asm-a",
                                 .args = {"p.asm", "--help"},
                                 .status = 255,
                                 .out_lines = unknown_word,
                                 .exact = true},
                    command_line{.name = "AsmAUnknownWord",
                                 .program = "asm-a",
                                 .args = {"p.asm", "--bogus"},
                                 .status = 255,
                                 .out_lines = unknown_word,
                                 .exact = true},
                    command_line{
                        .name = "AsmAUnknownWordUnderGnu",
                        .program = "asm-a",
                        .args = {"p.asm", "-x", "gnu"},
                        .status = 255,
                        .out_lines = {},
                        .exact = true,
                        .err = "asm-a: fatal error: Unrecognized option on command line: x\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Without arguments the usage text names the option words, gnu among them,
// and the language server.
TEST(Usage, NamesGnuAmongTheOptionWords) {
    harness::scratch_dir dir;
    harness::run_result r = harness::run(harness::program("asm-a"), {}, dir.path());
    // Being started with nothing to do counts as a failure, unlike --help, which prints its text
    // with status 0.
    EXPECT_EQ(r.status, 1);
    // The text names the program three times by the path it was started with, so the expected
    // string is built around harness::program. It is compared as one string, not line by line, so
    // the line ends and the closing blank line count as well.
    EXPECT_EQ(r.out, "Usage:  " + harness::program("asm-a") + " [files] [- options]\n        " +
                         harness::program("asm-a") +
                         " --lsp\nExample:  " + harness::program("asm-a") +
                         " FILE1.ASM FILE2.ASM - nocre nol\n"
                         "Valid options are:  nol  c  noc  s  nocre  gnu  noskip  prec  precwarn\n"
                         "                    noexp  long  i=DIR  d=NAME[=VALUE]  dep=FILE\n"
                         "                    o=FILE  sym=FILE  noi=FILE  map=FILE\n\n");
}

} // namespace
