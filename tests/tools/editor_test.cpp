// The editor files in contrib/ against real diagnostics of asm-a: the Vim
// compiler plugin through a headless Vim and its quickfix list, the VS Code
// task through its own regular expression applied here, line by line, the way
// VS Code applies a problem matcher.
#include "harness.h"
#include "host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct diagnostic {
    std::string file;
    int line;
    char kind; // 'E', 'W' or 'N'
    std::string message;
    bool operator==(const diagnostic &o) const {
        return file == o.file && line == o.line && kind == o.kind && message == o.message;
    }
};

std::ostream &operator<<(std::ostream &os, const diagnostic &d) {
    return os << d.file << "," << d.line << " " << d.kind << " [" << d.message << "]";
}

// Two files with errors in pass 1: nothing runs in pass 2, so every
// diagnostic is printed once even with the listing on. The second file sits
// in a subdirectory and has a comma in its name, which both matchers must
// keep in the file name.
const char *first_source = "start   ldaa #1\n"
                           "this_label_is_too_long nop\n"
                           "        frob 3\n"
                           "        ldaa\n"
                           "        fcb 300\n";
const char *second_name = "sub/t,wo.asm";
const char *second_source = "* second file\n"
                            "another_very_long_label_here nop\n"
                            "        ldaa 5,y\n"
                            "\tzork\n"
                            "        bogus12345678 1\n"
                            "start   nop\n";
const std::vector<diagnostic> pass1_errors = {
    {.file = "one.asm", .line = 2, .kind = 'W', .message = "Label too long"},
    {.file = "one.asm", .line = 3, .kind = 'E', .message = "Unrecognized Mnemonic"},
    {.file = "one.asm", .line = 4, .kind = 'E', .message = "Missing or unidentifiable operand "},
    {.file = "one.asm", .line = 5, .kind = 'W', .message = "Value truncated"},
    {.file = "sub/t,wo.asm", .line = 2, .kind = 'W', .message = "Label too long"},
    {.file = "sub/t,wo.asm", .line = 3, .kind = 'W', .message = "Indexed Addressing Assumed"},
    {.file = "sub/t,wo.asm", .line = 4, .kind = 'E', .message = "Unrecognized Mnemonic"},
    {.file = "sub/t,wo.asm", .line = 5, .kind = 'E', .message = "Mnemonic/Directive too long"},
    {.file = "sub/t,wo.asm", .line = 5, .kind = 'E', .message = "Unrecognized Mnemonic"},
    {.file = "sub/t,wo.asm", .line = 6, .kind = 'E', .message = "Symbol Redefined"},
};

// Two files clean in pass 1, so pass 2 runs with the listing on: the
// warnings come once per pass, the errors that need every symbol only in
// pass 2, among listing lines, continuation lines, a NOTE line, a page
// header, the symbol table and the cross-reference.
const char *main_source = "        org $1000\n"
                          "very_long_label_number_one nop\n"
                          "        bra far\n"
                          "        ldaa missing\n"
                          "        opt s\n"
                          "        zmb 100\n";
const char *lib_source = "        ldaa 300,x\n"
                         "        rmb 200\n"
                         "far     nop\n"
                         "        page\n"
                         "        nop\n";
const diagnostic main_long_label = {
    .file = "main.asm", .line = 2, .kind = 'W', .message = "Label too long"};
const diagnostic lib_truncated = {
    .file = "lib.asm", .line = 1, .kind = 'W', .message = "Value Truncated"};
const diagnostic main_branch = {
    .file = "main.asm", .line = 3, .kind = 'E', .message = "Branch out of Range"};
const diagnostic main_undefined = {
    .file = "main.asm", .line = 4, .kind = 'E', .message = "symbol Undefined on pass 2"};
const std::vector<diagnostic> pass2_listed = {main_long_label, lib_truncated,  main_long_label,
                                              main_branch,     main_undefined, lib_truncated};
// With "- nol" pass 2 prints no warning.
const std::vector<diagnostic> pass2_unlisted = {main_long_label, lib_truncated, main_branch,
                                                main_undefined};
// With "- nol gnu" every diagnostic of pass 2 comes once, in line order,
// notes included.
const std::vector<diagnostic> pass2_gnu = {
    main_long_label,
    main_branch,
    main_undefined,
    {.file = "main.asm", .line = 6, .kind = 'N', .message = "Many bytes; listing abbreviated"},
    lib_truncated};

bool is_regular_file(const std::string &path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(harness::fs_path(path), ignored);
}

std::string build_dir() {
    std::string exe = harness::program("asm-a");
    return exe.substr(0, exe.rfind('/'));
}

// Writes both scenarios' sources into one scratch folder.
void write_sources(const harness::scratch_dir &dir) {
    std::filesystem::create_directory(harness::fs_path(dir.file("sub")));
    dir.write("one.asm", first_source);
    dir.write(second_name, second_source);
    dir.write("main.asm", main_source);
    dir.write("lib.asm", lib_source);
}

harness::run_result assemble(const harness::scratch_dir &dir,
                             const std::vector<std::string> &args) {
    harness::run_result r = harness::run(harness::program("asm-a"), args, dir.path());
    EXPECT_TRUE(r.err.empty()) << r.err;
    return r;
}

// ---- Vim ----------------------------------------------------------------

class VimPlugin : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WITHOUT(host::need::editor_tools);
        vim_ = harness::find_tool("vim");
        if (vim_.empty()) GTEST_SKIP() << "vim is not installed";
        // vim-tiny lacks the quickfix commands the plugin is made for.
        harness::run_result v = harness::run(vim_, {"--version"}, dir_.path());
        ASSERT_NE(v.out.find("+quickfix"), std::string::npos)
            << vim_ << " has no quickfix support; install Debian's vim package";
        write_sources(dir_);
    }

    // Runs Vim headless on script (after loading the plugin) and returns the
    // quickfix list it leaves, one diagnostic per valid entry, its type in
    // upper case as Vim shows either case. Any entry that Vim did not
    // recognise as a diagnostic fails the test.
    std::vector<diagnostic> quickfix(const std::string &script,
                                     const std::vector<std::string> &files = {},
                                     const std::string &compiler = "asm-a") {
        std::string text = "let $PATH = '" + build_dir() + ":' . $PATH\n" +
                           "set rtp^=" + std::string(SOURCE_DIR) + "/contrib/vim\n" + "compiler " +
                           compiler + "\n" + script +
                           "call writefile(map(getqflist(), {_, e -> (e.valid ? 'V' : 'I') ."
                           " '|' . bufname(e.bufnr) . '|' . e.lnum . '|' . e.type . '|' ."
                           " e.text}), 'qf.txt')\n"
                           "qa!\n";
        dir_.write("check.vim", text);
        std::vector<std::string> args = {"-u", "NONE", "-i", "NONE", "-N", "-n", "-es"};
        args.insert(args.end(), files.begin(), files.end());
        args.insert(args.end(), {"-S", "check.vim"});
        harness::run_result r = harness::run(vim_, args, dir_.path());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        std::vector<diagnostic> got;
        if (!dir_.exists("qf.txt")) {
            ADD_FAILURE() << "Vim wrote no quickfix list: " << r.out << r.err;
            return got;
        }
        for (const std::string &entry : harness::lines(dir_.read("qf.txt"))) {
            if (entry.empty()) continue;
            // valid|file|line|type|text, where the text may hold '|'.
            std::size_t a = entry.find('|'), b = entry.find('|', a + 1), c = entry.find('|', b + 1),
                        d = entry.find('|', c + 1);
            EXPECT_EQ(entry.substr(0, a), "V")
                << "unrecognised line in the quickfix list: " << entry;
            std::string type = entry.substr(c + 1, d - c - 1);
            got.push_back(
                {entry.substr(a + 1, b - a - 1), std::stoi(entry.substr(b + 1, c - b - 1)),
                 type.size() == 1
                     ? static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])))
                     : '?',
                 entry.substr(d + 1)});
        }
        return got;
    }

    harness::scratch_dir dir_;
    std::string vim_;
};

TEST_F(VimPlugin, ReadsPassOneErrorsOfTwoFiles) {
    harness::run_result r = assemble(dir_, {"one.asm", second_name});
    ASSERT_EQ(r.status, 6);
    dir_.write("out.txt", r.out);
    EXPECT_EQ(quickfix("cgetfile out.txt\n"), pass1_errors);
}

TEST_F(VimPlugin, KeepsOnlyDiagnosticsOfAListedSecondPass) {
    harness::run_result r = assemble(dir_, {"main.asm", "lib.asm"});
    ASSERT_EQ(r.status, 2);
    dir_.write("out.txt", r.out);
    EXPECT_EQ(quickfix("cgetfile out.txt\n"), pass2_listed);
}

// :make runs the plugin's makeprg: the current file first, the arguments of
// :make after it, the listing off, the diagnostics in the gnu form. A run
// with errors leaves no object; a clean current file gets its own.
TEST_F(VimPlugin, MakeAssemblesTheCurrentFileWithTheArgumentsGiven) {
    EXPECT_EQ(quickfix("silent make! lib.asm\n", {"main.asm"}), pass2_gnu);
    EXPECT_FALSE(dir_.exists("main.s19"));
    EXPECT_FALSE(dir_.exists("Fwd_refs"));
    dir_.write("clean.asm", " nop\n");
    EXPECT_EQ(quickfix("silent make!\n", {"clean.asm"}), std::vector<diagnostic>{});
    EXPECT_TRUE(dir_.exists("clean.s19"));
}

// File names with blanks, of the current file and of one given to :make,
// come into the quickfix list whole.
TEST_F(VimPlugin, MakeKeepsFileNamesWithBlanks) {
    dir_.write("my prog.asm", "        frob 3\n");
    dir_.write("more code.asm", "this_label_is_too_long nop\n        ldaa\n");
    std::vector<diagnostic> expected = {
        {.file = "my prog.asm", .line = 1, .kind = 'E', .message = "Unrecognized Mnemonic"},
        {.file = "more code.asm", .line = 1, .kind = 'W', .message = "Label too long"},
        {.file = "more code.asm",
         .line = 2,
         .kind = 'E',
         .message = "Missing or unidentifiable operand "},
    };
    EXPECT_EQ(quickfix("silent make! 'more code.asm'\n", {"my prog.asm"}), expected);
}

TEST_F(VimPlugin, AsmBPluginReadsTargetBDiagnostics) {
    dir_.write("b.asm", "this_label_is_too_long nop\n"
                        "        lda [y\n"
                        "        lda [$10]\n"
                        "        bclr 8,$10\n"
                        "        mvi $20 5\n");
    std::vector<diagnostic> expected = {
        {.file = "b.asm", .line = 1, .kind = 'W', .message = "Label too long"},
        {.file = "b.asm", .line = 2, .kind = 'W', .message = "Missing ']'"},
        {.file = "b.asm", .line = 3, .kind = 'E', .message = "Operand must be X or Y register"},
        {.file = "b.asm", .line = 4, .kind = 'E', .message = "Bit Number must be 0-7"},
        {.file = "b.asm", .line = 5, .kind = 'W', .message = "Missing comma"},
    };
    EXPECT_EQ(quickfix("silent make!\n", {"b.asm"}, "asm-b"), expected);
}

// ---- VS Code ------------------------------------------------------------

// One problem matcher as VS Code reads it from a task.
struct problem_matcher {
    std::regex pattern;
    int file = 0, line = 0, severity = 0, message = 0;
    std::string location_kind; // "relative" or "absolute"
    std::string location_base; // for "relative"
};

struct vscode_task {
    std::string command;
    std::vector<std::string> args;
    std::string cwd;
    problem_matcher matcher;
};

std::string substitute(std::string text, const std::map<std::string, std::string> &vars) {
    for (const auto &[name, value] : vars) {
        std::string key = "${" + name + "}";
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    }
    EXPECT_EQ(text.find("${"), std::string::npos) << "unknown variable in " << text;
    return text;
}

// tasks.json is read by Python's JSON reader, which prints the task's
// fields one a line (vscode_task.py).
vscode_task read_task(const std::string &program, const std::map<std::string, std::string> &vars) {
    harness::run_result r =
        harness::run(harness::find_tool("python3"),
                     {std::string(SOURCE_DIR) + "/tests/tools/vscode_task.py",
                      std::string(SOURCE_DIR) + "/contrib/vscode/tasks.json", program},
                     SOURCE_DIR);
    if (r.status != 0) throw std::runtime_error("tasks.json: " + r.err);
    vscode_task task;
    std::vector<std::string> location;
    for (const std::string &line : harness::lines(r.out)) {
        std::size_t tab = line.find('\t');
        std::string name = line.substr(0, tab), value = line.substr(tab + 1);
        if (name == "command") task.command = value;
        if (name == "cwd") task.cwd = substitute(value, vars);
        if (name == "arg") task.args.push_back(substitute(value, vars));
        if (name == "regexp") task.matcher.pattern = std::regex(value, std::regex::ECMAScript);
        if (name == "file") task.matcher.file = std::stoi(value);
        if (name == "line") task.matcher.line = std::stoi(value);
        if (name == "severity") task.matcher.severity = std::stoi(value);
        if (name == "message") task.matcher.message = std::stoi(value);
        if (name == "location") location.push_back(value);
    }
    if (location.empty()) throw std::runtime_error("tasks.json: no file location for " + program);
    task.matcher.location_kind = location[0];
    if (location.size() > 1) task.matcher.location_base = substitute(location[1], vars);
    return task;
}

// Applies the matcher to every line of the output. VS Code takes the
// severity case-insensitively; anything else than error or warning counts
// here as a failure of the matcher.
std::vector<diagnostic> match_all(const problem_matcher &m, const std::string &output,
                                  std::vector<std::string> *paths = nullptr) {
    std::vector<diagnostic> got;
    for (const std::string &line : harness::lines(output)) {
        std::smatch g;
        if (!std::regex_search(line, g, m.pattern)) continue;
        std::string severity = g[m.severity].str();
        for (char &c : severity)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        char kind = severity == "error" ? 'E' : severity == "warning" ? 'W' : '?';
        std::string file = g[m.file].str();
        got.push_back({.file = file,
                       .line = std::stoi(g[m.line].str()),
                       .kind = kind,
                       .message = g[m.message].str()});
        if (paths)
            paths->push_back(m.location_kind == "relative" ? m.location_base + "/" + file : file);
    }
    return got;
}

class VscodeMatcher : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WITHOUT(host::need::editor_tools);
        if (harness::find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
        write_sources(dir_);
        vars_ = {{"fileBasename", "one.asm"},
                 {"fileDirname", dir_.path()},
                 {"file", dir_.file("one.asm")},
                 {"workspaceFolder", dir_.path()}};
    }
    harness::scratch_dir dir_;
    std::map<std::string, std::string> vars_;
};

TEST_F(VscodeMatcher, ReadsPassOneErrorsOfTwoFiles) {
    vscode_task task = read_task("asm-a", vars_);
    harness::run_result r = assemble(dir_, {"one.asm", second_name});
    ASSERT_EQ(r.status, 6);
    std::vector<std::string> paths;
    EXPECT_EQ(match_all(task.matcher, r.out, &paths), pass1_errors);
    for (const std::string &p : paths)
        EXPECT_TRUE(is_regular_file(p)) << p;
}

TEST_F(VscodeMatcher, KeepsOnlyDiagnosticsOfAListedSecondPass) {
    vscode_task task = read_task("asm-a", vars_);
    harness::run_result r = assemble(dir_, {"main.asm", "lib.asm"});
    ASSERT_EQ(r.status, 2);
    EXPECT_EQ(match_all(task.matcher, r.out), pass2_listed);
    r = assemble(dir_, {"main.asm", "lib.asm", "-", "nol"});
    EXPECT_EQ(match_all(task.matcher, r.out), pass2_unlisted);
}

// The task as written: its command with its arguments in its folder, on the
// current file one.asm, then on a clean one.
TEST_F(VscodeMatcher, TaskAssemblesTheCurrentFile) {
    vscode_task task = read_task("asm-a", vars_);
    harness::run_result r = harness::run(build_dir() + "/" + task.command, task.args, task.cwd);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    std::vector<std::string> paths;
    std::vector<diagnostic> expected(pass1_errors.begin(), pass1_errors.begin() + 4);
    EXPECT_EQ(match_all(task.matcher, r.out, &paths), expected);
    for (const std::string &p : paths)
        EXPECT_EQ(p, dir_.file("one.asm"));
    EXPECT_FALSE(dir_.exists("one.s19"));

    // A clean current file gets its object in its own folder.
    dir_.write("clean.asm", " nop\n");
    vars_["fileBasename"] = "clean.asm";
    vars_["file"] = dir_.file("clean.asm");
    task = read_task("asm-a", vars_);
    r = harness::run(build_dir() + "/" + task.command, task.args, task.cwd);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(match_all(task.matcher, r.out), std::vector<diagnostic>{});
    EXPECT_TRUE(dir_.exists("clean.s19"));
}

// The asm-b task differs only in its program; both must stay in step.
TEST_F(VscodeMatcher, AsmBTaskHasTheSameMatcher) {
    vscode_task a = read_task("asm-a", vars_), b = read_task("asm-b", vars_);
    EXPECT_EQ(b.args, a.args);
    EXPECT_EQ(b.cwd, a.cwd);
    harness::run_result r = assemble(dir_, {"main.asm", "lib.asm"});
    EXPECT_EQ(match_all(b.matcher, r.out), match_all(a.matcher, r.out));
}

} // namespace
