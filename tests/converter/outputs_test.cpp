// End to end: an image appears whole or not at all. Each case checks the
// status, the messages and every file left in the folder with its bytes; an
// earlier image that a failed run must leave alone is also checked for its
// time stamp.
#include "harness.h"
#include "srec_text.h"
#include "stops.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace srec;

namespace {

const std::string a16 = pattern(16, 1), b16 = pattern(16, 2);
const std::string small_file = dos_file({record(1, 0x1000, a16), end_record});
const std::string overlap_file =
    dos_file({record(1, 0x1000, a16), record(1, 0x1008, b16), end_record});
const std::string overlap_out =
    "\nError:  The current address overlaps the last used address.\n"
    "\tAddresses must always increment forward!\n"
    "\t (Holes are allowed and will be filled with '0xFF'.\n"
    "Current start block at: 0x00001008  End of last block at: 0x00001010.\n";
const std::string lossy_file = dos_file({record(1, 0x1000, a16), end_record, record(1, 0, b16)});
const std::string lossy_out = "Warning:  1 data record(s) after the last S9 record not written.\n";

// An earlier image, dated long ago: a failed run must leave both as they are.
const std::string earlier = "earlier image\n";

void plant_earlier(const harness::scratch_dir &dir, const std::string &name) {
    dir.write_earlier(name, earlier);
}

void expect_earlier_time(const harness::scratch_dir &dir, const std::string &name) {
    EXPECT_TRUE(dir.keeps_earlier_date(name)) << name;
}

// Everything below root: a file as its bytes, a link as "-> target", a
// folder as "(folder)" with its entries under "name/".
using folder_map = std::map<std::string, std::string>;

void add_entries(const std::string &root, const std::string &prefix, folder_map &found) {
    std::error_code ignored;
    for (const auto &e :
         std::filesystem::directory_iterator(harness::fs_path(root + "/" + prefix), ignored)) {
        std::string name = prefix + harness::utf8(e.path().filename());
        std::filesystem::file_status st = e.symlink_status(ignored);
        if (std::filesystem::is_symlink(st)) {
            found[name] = "-> " + harness::utf8(std::filesystem::read_symlink(e.path(), ignored));
        } else if (std::filesystem::is_directory(st)) {
            found[name] = "(folder)";
            add_entries(root, name + "/", found);
        } else if (std::filesystem::exists(st)) {
            found[name] = harness::read_file(harness::utf8(e.path()));
        }
    }
}

folder_map folder_contents(const harness::scratch_dir &dir) {
    folder_map found;
    add_entries(dir.path(), "", found);
    return found;
}

// How a run is made to fail in the system rather than in its input.
enum class fault { none, file_size_limit, read_error, rename_error };

struct fault_spec {
    fault kind = fault::none;
    const char *input = ""; // read_error: the input whose reads fail
    int when = 1;           // read_error: the first read that fails
};

#ifdef _WIN32
// No fault is made on Windows (the cases with one are skipped there).
harness::run_result run_with(const harness::scratch_dir &dir, const fault_spec &,
                             const std::vector<std::string> &args) {
    return harness::run(harness::program("srec-bin"), args, dir.path());
}
#else
bool strace_works() {
    static const bool works =
        harness::run("/bin/sh", {"-c", "strace -o /dev/null true"}, "/").status == 0;
    return works;
}

// strace and LeakSanitizer cannot both trace the program.
std::string no_leak_check() {
    const char *options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0";
}

harness::run_result run_with(const harness::scratch_dir &dir, const fault_spec &how,
                             const std::vector<std::string> &args) {
    std::string exe = harness::program("srec-bin");
    std::vector<std::string> wrapped;
    switch (how.kind) {
    case fault::none: return harness::run(exe, args, dir.path());
    case fault::file_size_limit:
        // No file may grow beyond 512 bytes (1024 in some shells); the
        // program itself must take the limit as a failed write.
        wrapped = {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", exe};
        wrapped.insert(wrapped.end(), args.begin(), args.end());
        return harness::run("/bin/sh", wrapped, dir.path());
    case fault::read_error: {
        char *real = realpath(dir.file(how.input).c_str(), nullptr);
        std::string path = real ? real : "";
        std::free(real);
        wrapped = {no_leak_check(),
                   "strace",
                   "-o",
                   "/dev/null",
                   "-P",
                   path,
                   "-e",
                   "trace=read",
                   "-e",
                   "inject=read:error=EIO:when=" + std::to_string(how.when),
                   exe};
        break;
    }
    case fault::rename_error:
        wrapped = {no_leak_check(),
                   "strace",
                   "-o",
                   "/dev/null",
                   "-e",
                   "trace=rename,renameat,renameat2",
                   "-e",
                   "inject=rename,renameat,renameat2:error=EXDEV",
                   exe};
        break;
    }
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return harness::run("/usr/bin/env", wrapped, dir.path());
}
#endif

struct failure_case {
    const char *what;
    folder_map inputs;                // planted before the run
    std::vector<std::string> earlier; // earlier images planted before the run
    std::vector<std::string> args;
    fault_spec how;
    int status;
    std::string out;
    std::string err;
    folder_map left; // everything in the folder afterwards
};

// 2100 records, about 97 KB: the first read takes 64 KiB, whose S9 has
// already written an image into the temporary.
std::string long_file() {
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < 2100; ++i) {
        lines.push_back(record(1, 0x100 + i * 16, pattern(16, i)));
        if (i == 100) lines.push_back(end_record);
    }
    lines.push_back(end_record);
    return dos_file(lines);
}

std::vector<failure_case> failure_cases() {
    const std::string two = "number of files = 2\nFILE: A.\nFILE: B.\n";
    std::vector<std::string> long_data;
    for (std::uint32_t i = 0; i < 320; ++i)
        long_data.push_back(record(3, i * 250, pattern(250, i)));
    long_data.push_back(end_record);
    const std::string big = long_file();
    const std::string image_4k = dos_file({record(1, 0, a16), record(1, 0x1000, b16), end_record});
    const std::string long_hole =
        dos_file({record(1, 0, a16), record(3, 0x40000, a16), end_record});
    return {
        {"overlap",
         {{"P.S19", overlap_file}},
         {"P.bin"},
         {"P.S19"},
         {},
         255,
         overlap_out,
         "",
         {{"P.S19", overlap_file}, {"P.bin", earlier}}},
        {"overlap without an earlier image",
         {{"P.S19", overlap_file}},
         {},
         {"P.S19"},
         {},
         255,
         overlap_out,
         "",
         {{"P.S19", overlap_file}}},
        // Written, the lossy image would be newer than its input and make
        // would take it for up to date.
        {"records after the last S9",
         {{"P.S19", lossy_file}},
         {"P.bin"},
         {"P.S19"},
         {},
         1,
         lossy_out,
         "",
         {{"P.S19", lossy_file}, {"P.bin", earlier}}},
        {"read error after an S9 was read",
         {{"P.S19", big}},
         {"P.bin"},
         {"P.S19"},
         {fault::read_error, "P.S19", 2},
         1,
         "Unable to read file P.S19\n",
         "",
         {{"P.S19", big}, {"P.bin", earlier}}},
        {"read error at the first read",
         {{"P.S19", small_file}},
         {},
         {"P.S19"},
         {fault::read_error, "P.S19", 1},
         1,
         "Unable to read file P.S19\n",
         "",
         {{"P.S19", small_file}}},
        {"write failure seen at closing",
         {{"P.S19", image_4k}},
         {"P.bin"},
         {"P.S19"},
         {fault::file_size_limit},
         1,
         "fputc Failed in put_hex.\n",
         "",
         {{"P.S19", image_4k}, {"P.bin", earlier}}},
        {"write failure in a long hole",
         {{"P.S19", long_hole}},
         {"P.bin"},
         {"P.S19"},
         {fault::file_size_limit},
         1,
         "fputc Failed in fill.\n",
         "fputc: File too large\n",
         {{"P.S19", long_hole}, {"P.bin", earlier}}},
        {"write failure in long data",
         {{"P.S19", dos_file(long_data)}},
         {},
         {"P.S19"},
         {fault::file_size_limit},
         1,
         "fputc Failed in put_hex.\n",
         "",
         {{"P.S19", dos_file(long_data)}}},
        {"rename refused",
         {{"P.S19", small_file}},
         {"P.bin"},
         {"P.S19"},
         {fault::rename_error},
         1,
         "Unable to rename temporary file to P.bin\n",
         "rename: Invalid cross-device link\n",
         {{"P.S19", small_file}, {"P.bin", earlier}}},
        // Images completed before a later failure stay.
        {"later file overlaps",
         {{"A.S19", small_file}, {"B.S19", overlap_file}},
         {"A.bin", "B.bin"},
         {"A.S19", "B.S19"},
         {},
         255,
         two + overlap_out,
         "",
         {{"A.S19", small_file}, {"A.bin", a16}, {"B.S19", overlap_file}, {"B.bin", earlier}}},
        {"later file cannot be read",
         {{"A.S19", small_file}, {"B.S19", small_file}},
         {"B.bin"},
         {"A.S19", "B.S19"},
         {fault::read_error, "B.S19", 1},
         1,
         two + "Unable to read file B.S19\n",
         "",
         {{"A.S19", small_file}, {"A.bin", a16}, {"B.S19", small_file}, {"B.bin", earlier}}},
        {"later file is missing",
         {{"A.S19", small_file}},
         {},
         {"A.S19", "B.S19"},
         {},
         1,
         "number of files = 2\nFILE: A.\nUnable to open file B.S19 for reading\n",
         "",
         {{"A.S19", small_file}, {"A.bin", a16}}},
        // A lossy file fails the run but does not stop it.
        {"first file loses records",
         {{"A.S19", lossy_file}, {"B.S19", small_file}},
         {"A.bin"},
         {"A.S19", "B.S19"},
         {},
         1,
         "number of files = 2\nFILE: A.\n" + lossy_out + "FILE: B.\n",
         "",
         {{"A.S19", lossy_file}, {"A.bin", earlier}, {"B.S19", small_file}, {"B.bin", a16}}},
    };
}

void check_failure(const failure_case &c) {
    SCOPED_TRACE(c.what);
    harness::scratch_dir dir;
    for (const auto &[name, bytes] : c.inputs)
        dir.write(name, bytes);
    for (const std::string &name : c.earlier)
        plant_earlier(dir, name);
    auto r = run_with(dir, c.how, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(folder_contents(dir), c.left);
    for (const std::string &name : c.earlier)
        if (c.left.at(name) == earlier) expect_earlier_time(dir, name);
}

TEST(FailedConversion, LeavesNoTemporaryAndNoPartOfAnImage) {
    for (const failure_case &c : failure_cases())
        if (c.how.kind == fault::none) check_failure(c);
}

// The same when the system fails the run: a read, a write or the rename.
TEST(FailedConversion, SystemFailureLeavesNoTemporaryAndNoPartOfAnImage) {
#ifdef _WIN32
    GTEST_SKIP() << "the failures are made with strace and a file size limit, which Windows lacks";
#else
    for (const failure_case &c : failure_cases()) {
        if (c.how.kind == fault::none) continue;
        if ((c.how.kind == fault::read_error || c.how.kind == fault::rename_error) &&
            !strace_works()) {
            ADD_FAILURE() << c.what << ": strace is needed for this case";
            continue;
        }
        check_failure(c);
    }
#endif
}

TEST(FailedConversion, FolderThatCannotBeWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows folders have no permission bits, and Wine keeps no access rights";
#else
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
    harness::scratch_dir dir;
    mkdir(dir.file("ro").c_str(), 0755);
    dir.write("ro/P.S19", small_file);
    ASSERT_EQ(chmod(dir.file("ro").c_str(), 0555), 0);
    auto r = harness::run(harness::program("srec-bin"), {"ro/P.S19"}, dir.path());
    chmod(dir.file("ro").c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to open file ro/P.bin for writing\n");
    EXPECT_EQ(folder_contents(dir), (folder_map{{"ro", "(folder)"}, {"ro/P.S19", small_file}}));
#endif
}

struct link_case {
    const char *what;
    std::vector<std::string> args;
    std::vector<std::pair<const char *, const char *>> symlinks;   // link, target
    std::vector<std::pair<const char *, const char *>> hard_links; // new name, existing file
    int status;
    std::string out;
    folder_map left;
};

// Names in the work folder: b.S19 and c.S19 are inputs, notes.txt and
// keep.txt are files of the user's.
std::vector<link_case> link_cases() {
    const std::string refused = "Unable to open file b.bin for writing\n";
    const std::string two = "number of files = 2\nFILE: b.\n";
    const folder_map both = {{"b.S19", small_file}, {"c.S19", b16}, {"notes.txt", "notes\n"}};
    auto with = [&both](folder_map more) {
        more.insert(both.begin(), both.end());
        return more;
    };
    return {
        {"link to its own input",
         {"b.S19"},
         {{"b.bin", "b.S19"}},
         {},
         1,
         refused,
         with({{"b.bin", "-> b.S19"}})},
        {"hard link to its own input",
         {"b.S19"},
         {},
         {{"b.bin", "b.S19"}},
         1,
         refused,
         with({{"b.bin", small_file}})},
        // b.bin names c.S19, which the run converts next.
        {"link to another input",
         {"b.S19", "c.S19"},
         {{"b.bin", "c.S19"}},
         {},
         1,
         two + refused,
         with({{"b.bin", "-> c.S19"}})},
        {"hard link to another input",
         {"b.S19", "c.S19"},
         {},
         {{"b.bin", "c.S19"}},
         1,
         two + refused,
         with({{"b.bin", b16}})},
        {"link to an input that fails the name check",
         {"b.S19", "notes.txt"},
         {{"b.bin", "notes.txt"}},
         {},
         1,
         two + refused,
         with({{"b.bin", "-> notes.txt"}})},
        // Not an input: the link is replaced by the image, never followed.
        {"link to a file of the user's",
         {"b.S19"},
         {{"b.bin", "notes.txt"}},
         {},
         0,
         "",
         with({{"b.bin", a16}})},
        {"link to /dev/null",
         {"b.S19"},
         {{"b.bin", "/dev/null"}},
         {},
         0,
         "",
         with({{"b.bin", a16}})},
        {"dangling link", {"b.S19"}, {{"b.bin", "gone"}}, {}, 0, "", with({{"b.bin", a16}})},
        {"hard link to a file of the user's",
         {"b.S19"},
         {},
         {{"b.bin", "notes.txt"}},
         0,
         "",
         with({{"b.bin", a16}})},
    };
}

void check_link_case(const link_case &c) {
    SCOPED_TRACE(c.what);
    harness::scratch_dir dir;
    dir.write("b.S19", small_file);
    dir.write("c.S19", b16);
    dir.write("notes.txt", "notes\n");
#ifndef _WIN32
    for (const auto &[name, target] : c.symlinks)
        ASSERT_EQ(symlink(target, dir.file(name).c_str()), 0);
#endif
    for (const auto &[name, existing] : c.hard_links)
        std::filesystem::create_hard_link(harness::fs_path(dir.file(existing)),
                                          harness::fs_path(dir.file(name)));
    auto r = harness::run(harness::program("srec-bin"), c.args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(folder_contents(dir), c.left);
    if (c.status == 0) {
        EXPECT_EQ(harness::link_count(dir.file("b.bin")), 1);
#ifndef _WIN32
        // Windows files have no permission bits.
        struct stat st;
        ASSERT_EQ(lstat(dir.file("b.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode, S_IFREG | 0664);
#endif
    }
}

TEST(ImageName, HardLinksAtTheImageName) {
#ifndef _WIN32
    // A umask that neither 0600 nor a fixed 0644 would match.
    mode_t saved_umask = umask(0002);
#endif
    for (const link_case &c : link_cases())
        if (!c.hard_links.empty()) check_link_case(c);
#ifndef _WIN32
    umask(saved_umask);
#endif
}

TEST(ImageName, SymbolicLinksAtTheImageName) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links cannot be made under Wine (and on Windows only with a "
                    "privilege)";
#else
    mode_t saved_umask = umask(0002);
    for (const link_case &c : link_cases())
        if (!c.symlinks.empty()) check_link_case(c);
    umask(saved_umask);
#endif
}

// The input itself named as the image (its links are rows above).
TEST(ImageName, NeverWrittenOverTheInput) {
    harness::scratch_dir dir;
    std::filesystem::create_directory(harness::fs_path(dir.file("d.S19")));
    dir.write("d.S19/x.bin", small_file);
    auto r = harness::run(harness::program("srec-bin"), {"d.S19/x.bin"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to open file d.S19/x.bin for writing\n");
    EXPECT_EQ(folder_contents(dir),
              (folder_map{{"d.S19", "(folder)"}, {"d.S19/x.bin", small_file}}));
}

// Another program holds the image open, as an emulator may hold the file it
// loaded: on Windows a rename cannot replace it, so the run stops as at any
// failed rename and the earlier image stays as it was.
TEST(FailedConversion, ImageHeldOpenElsewhere) {
#ifndef _WIN32
    GTEST_SKIP() << "a rename replaces a file that is open, on POSIX systems";
#else
    harness::scratch_dir dir;
    dir.write("P.S19", small_file);
    plant_earlier(dir, "P.bin");
    HANDLE held =
        CreateFileW(harness::fs_path(dir.file("P.bin")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto r = harness::run(harness::program("srec-bin"), {"P.S19"}, dir.path());
    CloseHandle(held);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to rename temporary file to P.bin\n");
    EXPECT_EQ(r.err, "rename: Permission denied\n");
    EXPECT_EQ(folder_contents(dir), (folder_map{{"P.S19", small_file}, {"P.bin", earlier}}));
    expect_earlier_time(dir, "P.bin");
#endif
}

// A run converts or, on Windows only, fails at the rename when the other run
// has p.bin open for a moment, as it does to check that it is none of its
// inputs: a rename cannot replace an open file there. The run then stops as
// at any failed rename.
void expect_converted_or_refused(const harness::run_result &r) {
#ifdef _WIN32
    if (r.status == 1) {
        EXPECT_EQ(r.out, "Unable to rename temporary file to p.bin\n");
        EXPECT_EQ(r.err, "rename: Permission denied\n");
        return;
    }
#endif
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Two runs write p.bin at once, from p.S19 and from p.s19.b; what is left is
// always the whole image of one of them.
TEST(ConcurrentConversions, LeaveOneWholeImage) {
    const std::uint32_t far_a = 6u << 20, far_b = 3u << 20;
    const std::string input_a = dos_file({record(1, 0, a16), record(3, far_a, a16), end_record});
    const std::string input_b = dos_file({record(1, 0, b16), record(3, far_b, b16), end_record});
    const std::string image_a = a16 + ff(far_a - 16) + a16, image_b = b16 + ff(far_b - 16) + b16;
    harness::scratch_dir dir;
    dir.write("p.S19", input_a);
    dir.write("p.s19.b", input_b);
    std::string exe = harness::program("srec-bin");
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        harness::run_result ra, rb;
        std::thread other([&] { rb = harness::run(exe, {"p.s19.b"}, dir.path()); });
        ra = harness::run(exe, {"p.S19"}, dir.path());
        other.join();
        expect_converted_or_refused(ra);
        expect_converted_or_refused(rb);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.S19", "p.bin", "p.s19.b"}));
        std::string image = dir.read("p.bin");
        EXPECT_TRUE(image == image_a || image == image_b)
            << "a mixed image of " << image.size() << " bytes";
    }
}

#ifndef _WIN32
constexpr int temporary_wait_ms = 30000;

// The run is stopped by a signal while its temporary exists. Its messages go
// to a pipe that nobody reads: once the pipe is full the run cannot finish,
// so the signal always comes before the image is complete.
harness::run_result stopped_by(int sig, const harness::scratch_dir &dir) {
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, dir.path().c_str(), IN_CREATE) < 0) {
        ADD_FAILURE() << "no inotify";
        return {};
    }
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
    std::string exe = harness::program("srec-bin");
    // The half bytes that hold the run at its output are taken only unchecked.
    char *argv[] = {const_cast<char *>(exe.c_str()), const_cast<char *>("--ignore-checksums"),
                    const_cast<char *>("P.S19"), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        // Whatever the test was started with, the program starts with the
        // usual actions for the signals (an ignored one stays ignored).
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            signal(s, SIG_DFL);
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        dup2(pipe_fds[1], 1);
        alarm(60);
        execv(argv[0], argv);
        _exit(127);
    }
    close(pipe_fds[1]);
    bool seen = false;
    while (!seen) {
        pollfd p{watch, POLLIN, 0};
        if (poll(&p, 1, temporary_wait_ms) != 1) break;
        alignas(inotify_event) char events[4096];
        ssize_t n = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(events + at);
            if (e->len > 0 && e->name[0] == '.') seen = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    EXPECT_TRUE(seen) << "no temporary appeared";
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    close(pipe_fds[0]);
    close(watch);
    harness::run_result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
    return r;
}
#endif

class SignalDuringConversion : public testing::TestWithParam<stops::stop> {};

TEST_P(SignalDuringConversion, StopsTheRunAndRemovesTheTemporary) {
#ifdef _WIN32
    GTEST_SKIP() << stops::why_not_on_windows(GetParam());
#else
    // 20000 records with a half byte each: 800 KB of warnings, far more than
    // the output buffer and the pipe hold.
    std::string text;
    char line[32];
    for (int address = 0; address < 20000; ++address) {
        std::snprintf(line, sizeof line, "S104%04XABCFF\n", address);
        text += line;
    }
    text += "S9030000FC\n";
    int sig = stops::signal_number(GetParam());
    harness::scratch_dir dir;
    dir.write("P.S19", text);
    plant_earlier(dir, "P.bin");
    auto r = stopped_by(sig, dir);
    EXPECT_EQ(r.status, 256 + sig);
    EXPECT_EQ(folder_contents(dir), (folder_map{{"P.S19", text}, {"P.bin", earlier}}));
    expect_earlier_time(dir, "P.bin");
#endif
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringConversion, testing::ValuesIn(stops::all),
                         [](const auto &info) { return stops::name(info.param); });

} // namespace
