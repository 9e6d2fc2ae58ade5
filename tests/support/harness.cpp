/*
 * Gives tests their own folders, starts programs in them and reads back what the programs did, on
 * Windows and on POSIX systems. A launch description goes into process, whose constructor sets up
 * the streams and starts the program; wait() then yields one status number, and the pipe calls let
 * a test feed or read the program while it runs. run() joins these steps for the usual case, with
 * a scratch_dir for the captured output. Paths and names travel as UTF-8 strings and turn into
 * fs::path or wide strings just before a system call. The file date helpers let a test tell
 * whether a program touched a file that was there before.
 */
#include "harness.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace harness {

namespace {

// Empties folder but leaves the folder itself to the caller. The names are gathered first because
// removing entries during the iteration leaves it open which ones the iterator still visits.
// Errors are passed over here; remove_tree tries again.
void remove_below(const fs::path &folder) {
    std::error_code ignored;
    std::vector<fs::path> names;
    for (const fs::directory_entry &e : fs::directory_iterator(folder, ignored))
        names.push_back(e.path());
    for (const fs::path &name : names) {
        // symlink_status looks at the entry itself, so a link to a folder counts as a link: it is
        // removed without descending into its target.
        if (fs::is_directory(fs::symlink_status(name, ignored))) remove_below(name);
        fs::remove(name, ignored);
    }
}

// Removes path and everything in it, links but never what they lead to.
// Not fs::remove_all: on Windows it never returns while a file it removes is
// still open elsewhere. A program that has just ended may hold its files for
// a moment, which keeps their folder; it goes at a later try.
void remove_tree(const fs::path &path) {
    std::error_code ignored;
    // Fifty tries with 10 ms between them wait about half a second in total. After that the rest
    // is left in place without an error, which suits a call from a destructor.
    for (int attempt = 0; attempt < 50; ++attempt) {
        remove_below(path);
        // remove() returns false both when it fails and when nothing was there, so the second test
        // tells these apart. Looking without following links keeps a dangling link from passing
        // for a missing path.
        if (fs::remove(path, ignored) || !fs::exists(fs::symlink_status(path, ignored))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

#ifdef _WIN32
std::wstring wide(const std::string &text) {
    // The first call below counts the wide characters and the second fills them in. Passing the
    // length keeps a terminator out of the count, and empty text comes back as an empty string.
    int size = static_cast<int>(text.size());
    std::wstring w(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, w.data(), static_cast<int>(w.size()));
    return w;
}

// A path for the system's calls, with its own separators.
std::wstring system_path(const std::string &path) {
    return fs_path(path).make_preferred().native();
}

// One argument as the C runtime's parser reads it back (the rules of
// CommandLineToArgvW): quoted when it holds a blank or a quote or is empty;
// inside the quotes, backslashes are doubled only before a quote or the
// closing quote.
std::wstring quoted(const std::wstring &arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring q = L"\"";
    for (auto at = arg.begin();; ++at) {
        std::size_t backslashes = 0;
        for (; at != arg.end() && *at == L'\\'; ++at)
            ++backslashes;
        if (at == arg.end()) {
            q.append(backslashes * 2, L'\\');
            break;
        }
        q.append(*at == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        q.push_back(*at);
    }
    return q + L"\"";
}

// Opens a file as a standard stream for a child; an empty path means the null device. The handle
// must be inheritable or it could not be put in the child's handle list. A failure comes back as
// INVALID_HANDLE_VALUE, which the caller checks.
HANDLE inheritable_file(const std::string &path, bool for_writing) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.empty() ? L"NUL" : system_path(path).c_str(),
                       for_writing ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs on a timer thread. The exit code given here is what wait() later reads, so a program that
// ran out of time reports timed_out as its status.
VOID CALLBACK end_at_timeout(PVOID process_handle, BOOLEAN) {
    TerminateProcess(process_handle, static_cast<UINT>(timed_out));
}

// Between 1601, where the system's file times start, and 1970, in its
// 100-nanosecond steps.
constexpr std::int64_t ticks_before_1970 = 116444736000000000;
#endif

} // namespace

// Makes a new folder, base_, with the work folder inside it. The destructor removes base_ with
// everything below, while entries() lists the work folder.
scratch_dir::scratch_dir() {
#ifdef _WIN32
    // The process number keeps the names of parallel tests apart; the count
    // steps past folders that an ended test of the same number left.
    static std::atomic<unsigned> serial{0};
    fs::path temp = fs::temp_directory_path();
    for (;;) {
        fs::path candidate = temp / ("xtest-" + std::to_string(GetCurrentProcessId()) + "-" +
                                     std::to_string(serial++));
        // create_directory returns false for a folder that already exists, which leads to the next
        // number. Other failures throw, so the loop cannot spin on a temporary folder that refuses
        // new entries.
        if (fs::create_directory(candidate)) {
            base_ = utf8(candidate);
            break;
        }
    }
#else
    const char *tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/xtest-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable copy that ends in a
    // null character.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    base_ = buf.data();
#endif
    work_ = base_ + "/work";
    fs::create_directory(fs_path(work_));
}

scratch_dir::~scratch_dir() {
    remove_tree(fs_path(base_));
}

// Binary mode keeps the bytes exactly as given; in text mode Windows would put a CR before each
// line feed. An existing file is replaced.
void scratch_dir::write(const std::string &name, const std::string &bytes) const {
    std::ofstream out(fs_path(file(name)), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string scratch_dir::read(const std::string &name) const {
    return read_file(file(name));
}

bool scratch_dir::exists(const std::string &name) const {
    std::error_code ignored;
    // A link counts as existing even when its target is missing, because the link itself is
    // examined.
    return fs::exists(fs::symlink_status(fs_path(file(name)), ignored));
}

namespace {

// Seconds since 1970, far enough in the past that no run of a test can give a
// file this date.
constexpr std::int64_t earlier_date = 1000000000;

} // namespace

void scratch_dir::write_earlier(const std::string &name, const std::string &bytes) const {
    write(name, bytes);
    // The date must be set after the bytes are written, since writing gives the file the current
    // time.
    set_modified(file(name), earlier_date);
}

bool scratch_dir::keeps_earlier_date(const std::string &name) const {
    std::error_code error;
    // A link or folder now standing at this name fails the first test. The date is compared in
    // nanoseconds: 1000000000 s becomes 10^18, which still fits in 64 signed bits, and a rewrite
    // even within the same second as another would show.
    return fs::is_regular_file(fs::symlink_status(fs_path(file(name)), error)) &&
           modified_ns(file(name)) == earlier_date * 1000000000;
}

std::vector<std::string> scratch_dir::entries() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const fs::directory_entry &e : fs::directory_iterator(fs_path(work_), ignored))
        names.push_back(utf8(e.path().filename()));
    // A directory iterator promises no order, so the names are sorted to let tests compare the
    // list directly.
    std::sort(names.begin(), names.end());
    return names;
}

std::string program(const std::string &name) {
#ifdef _WIN32
    return utf8(fs_path(std::string(BUILD_DIR) + "/" + name + ".exe").make_preferred());
#else
    return std::string(BUILD_DIR) + "/" + name;
#endif
}

// Searches the PATH folders from left to right and returns the first match, or an empty string
// when there is none. Without a PATH variable, two usual folders are searched on POSIX systems.
std::string find_tool(const std::string &name) {
#ifdef _WIN32
    const char separator = ';';
    const std::string file = name + ".exe";
#else
    const char separator = ':';
    const std::string &file = name;
#endif
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The test is <= so that an empty last entry is still looked at. With "/bin:" the first round
    // ends at 4 and start becomes 5, the length; that round finds an empty entry, read as the
    // current folder, and start 6 ends the loop.
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(separator, start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string full = (dir.empty() ? "." : dir) + "/" + file;
#ifdef _WIN32
        std::error_code ignored;
        if (fs::is_regular_file(fs_path(full), ignored)) return full;
#else
        if (access(full.c_str(), X_OK) == 0) return full;
#endif
        start = end + 1;
    }
    return "";
}

// Starts the program and returns without waiting for it. Streams that cannot be opened throw,
// while a program that cannot be started shows up as status 127 from wait().
process::process(const launch &how) {
#ifdef _WIN32
    std::wstring command = quoted(system_path(how.exe));
    for (const std::string &a : how.args)
        command += L" " + quoted(wide(a));
    HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE, err = INVALID_HANDLE_VALUE;
    if (!how.no_streams) {
        if (how.in_pipe) {
            SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
            HANDLE writer = nullptr;
            if (CreatePipe(&in, &writer, &inherit, 0)) {
                // The test's end of the pipe must not reach the child. A child holding its own
                // copy of the writing end would not see the end of its input after close_input().
                SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0);
                in_pipe_ = writer;
            } else {
                in = INVALID_HANDLE_VALUE;
            }
        } else {
            in = inheritable_file(how.in_path, false);
        }
        if (how.out_pipe) {
            SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
            HANDLE reader = nullptr;
            if (CreatePipe(&reader, &out, &inherit, 0)) {
                SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
                out_pipe_ = reader;
            }
        } else {
            out = inheritable_file(how.out_path, true);
        }
        err = inheritable_file(how.err_path, true);
        if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE ||
            err == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open the standard streams");
    }
    // The program inherits its three streams and nothing else: not what
    // another thread of the test has open, nor another run's streams.
    HANDLE streams[] = {in, out, err};
    SIZE_T size = 0;
    // This call is expected to fail: it just reports how much space a list with one attribute
    // needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> list_space(size);
    auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_space.data());
    // The attribute list keeps a pointer to streams instead of copying it, so that array has to
    // stay alive until the list is deleted after CreateProcessW.
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
        (!how.no_streams && !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                       streams, sizeof streams, nullptr, nullptr)))
        throw std::runtime_error("cannot limit the inherited handles");
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = how.no_streams ? nullptr : in;
    info.StartupInfo.hStdOutput = how.no_streams ? nullptr : out;
    info.StartupInfo.hStdError = how.no_streams ? nullptr : err;
    info.lpAttributeList = list;
    PROCESS_INFORMATION started{};
    BOOL made = CreateProcessW(system_path(how.exe).c_str(), command.data(), nullptr, nullptr,
                               !how.no_streams, CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                               nullptr, system_path(how.cwd).c_str(), &info.StartupInfo, &started);
    DeleteProcThreadAttributeList(list);
    // The child has its own copies by now. If the test kept the writing end of the output pipe
    // open, read_output() would wait forever after the program ended.
    for (HANDLE h : streams)
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!made) {
        // As a POSIX shell reports a program it cannot start.
        ended_ = true;
        status_ = 127;
        return;
    }
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    HANDLE timer = nullptr;
    if (CreateTimerQueueTimer(&timer, nullptr, end_at_timeout, process_,
                              static_cast<DWORD>(how.timeout_s) * 1000, 0, WT_EXECUTEONLYONCE))
        timer_ = timer;
#else
    // Everything the child needs is prepared before the fork: other threads
    // may be running, and the child may only make plain system calls.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(how.exe.c_str()));
    for (const auto &a : how.args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int in = -1, out = -1, err = -1;
    if (!how.no_streams) {
        if (how.in_pipe) {
            int pipe_fds[2];
            // Close-on-exec keeps both pipe ends out of programs started by other threads. It also
            // drops the child's copy of the writing end at execv, so closing in_pipe_ really ends
            // the program's input.
            if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
            in = pipe_fds[0];
            in_pipe_ = pipe_fds[1];
        } else {
            in =
                open(how.in_path.empty() ? "/dev/null" : how.in_path.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (how.out_pipe) {
            int pipe_fds[2];
            if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
            out_pipe_ = pipe_fds[0];
            out = pipe_fds[1];
            // The flag belongs to the open pipe end, which the child shares through dup2, so the
            // program's writes fail when the pipe is full instead of blocking. The reading end is
            // separate and still blocks.
            if (how.out_pipe_nonblocking) fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
        } else {
            out = open(how.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        }
        err = open(how.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (in < 0 || out < 0 || err < 0) throw std::runtime_error("cannot open the capture files");
    }
    rlimit limit{static_cast<rlim_t>(how.file_size_limit),
                 static_cast<rlim_t>(how.file_size_limit)};
    pid_ = fork();
    if (pid_ == 0) {
        // From here to execv the child leaves by _exit, not exit: exit would run the test's own
        // exit handlers and flush its buffered output a second time.
        if (chdir(how.cwd.c_str()) != 0) _exit(127);
        if (how.no_streams) {
            close(0);
            close(1);
            close(2);
        } else {
            // The copies made by dup2 do not carry the close-on-exec flag, so 0, 1 and 2 survive
            // execv while the descriptors they came from are closed.
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
        }
        // The run must meet the signals as a shell would start it, whatever
        // the test runner ignores.
        if (how.default_signals) {
            // execv resets handled signals by itself but passes on ignored ones and the blocked
            // set. SIGPIPE matters here because write_input() makes the test process ignore it.
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,
                          SIGVTALRM, SIGPROF, SIGPIPE})
                std::signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
        }
        if (how.file_size_limit > 0) {
            // With the signal ignored, which also lasts through execv, a write beyond the limit
            // fails with an error the program can handle instead of killing it.
            std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // A hang ends as SIGALRM instead of stalling the suite.
        alarm(static_cast<unsigned>(how.timeout_s));
        // The pending alarm carries over into the new program. execv returns only on failure, and
        // then 127 is reported, as a shell does for a command it cannot run.
        execv(how.exe.c_str(), argv.data());
        _exit(127);
    }
    // Closes the child's ends in the test process, before the fork result is checked so that a
    // failed fork releases them too. With the output pipe's writing end left open here,
    // read_output() would not see the end.
    for (int fd : {in, out, err})
        if (fd >= 0) close(fd);
    if (pid_ < 0) throw std::runtime_error("fork failed");
#endif
}

// A program nobody has waited for is killed and then waited for, so that no process outlives the
// object and none is left as a zombie.
process::~process() {
    if (!ended_) {
#ifdef _WIN32
        TerminateProcess(process_, 1);
#else
        kill(pid_, SIGKILL);
#endif
        wait();
    }
    close_input();
#ifdef _WIN32
    if (out_pipe_) CloseHandle(out_pipe_);
#else
    if (out_pipe_ >= 0) close(out_pipe_);
#endif
}

// Asks how much is queued without taking it, so a test can poll the pipe without blocking in
// read_output().
bool process::output_waiting() const {
#ifdef _WIN32
    DWORD queued = 0;
    return PeekNamedPipe(out_pipe_, nullptr, 0, nullptr, &queued, nullptr) && queued > 0;
#else
    int queued = 0;
    return ioctl(out_pipe_, FIONREAD, &queued) == 0 && queued > 0;
#endif
}

// Blocks until something arrives and returns one piece of at most 65536 bytes, not the whole
// output. An empty string means the end, a read error or a closed pipe, so a caller wanting
// everything repeats the call until then.
std::string process::read_output() {
    char buf[1 << 16];
#ifdef _WIN32
    DWORD got = 0;
    // A read can succeed with no bytes when the program made an empty write; the loop then reads
    // on, since an empty result would look like the end.
    while (out_pipe_ && ReadFile(out_pipe_, buf, sizeof buf, &got, nullptr))
        if (got > 0) return std::string(buf, got);
#else
    for (; out_pipe_ >= 0;) {
        ssize_t n = read(out_pipe_, buf, sizeof buf);
        if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
        if (n == 0 || errno != EINTR) break;
    }
#endif
    return "";
}

void process::close_output() {
#ifdef _WIN32
    if (out_pipe_) CloseHandle(out_pipe_);
    // Clearing the handle keeps the destructor from closing it a second time, when its value may
    // already belong to something else.
    out_pipe_ = nullptr;
#else
    if (out_pipe_ >= 0) close(out_pipe_);
    out_pipe_ = -1;
#endif
}

// Returns true once all bytes are in the pipe, which may block while the program is slow to read.
// A pipe may take a part at a time, so the loops go on from done. Empty input succeeds without
// touching the pipe.
bool process::write_input(const std::string &bytes) {
#ifdef _WIN32
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD wrote = 0;
        if (!in_pipe_ || !WriteFile(in_pipe_, bytes.data() + done,
                                    static_cast<DWORD>(bytes.size() - done), &wrote, nullptr))
            return false;
        done += wrote;
    }
#else
    // A program that has stopped reading makes the write fail, not the test
    // die of SIGPIPE.
    static const bool pipe_ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipe_ignored;
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = in_pipe_ >= 0 ? write(in_pipe_, bytes.data() + done, bytes.size() - done) : -1;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
#endif
    return true;
}

// The test holds the sole writing end, so this is how the program gets to see the end of its
// input. Calling it again does nothing.
void process::close_input() {
#ifdef _WIN32
    if (in_pipe_) CloseHandle(in_pipe_);
    in_pipe_ = nullptr;
#else
    if (in_pipe_ >= 0) close(in_pipe_);
    in_pipe_ = -1;
#endif
}

// The first call waits and stores the status; later calls return the stored one, as the system
// hands it out once. The pipes stay open, so a program that reads to the end of its input needs
// close_input() before this.
int process::wait() {
    if (ended_) return status_;
    ended_ = true;
#ifdef _WIN32
    WaitForSingleObject(process_, INFINITE);
    // Waits for a timer call that has begun.
    if (timer_) DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    // The handle is closed after the timer is gone, because end_at_timeout would otherwise use a
    // handle that no longer names this process.
    CloseHandle(process_);
    status_ = static_cast<int>(code);
#else
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Keeps exits and kills apart, as exit codes end at 255. An exit with 3 gives 3; a death by
    // SIGALRM, 14 on Linux, gives 256 + 14 = 270.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
#endif
    return status_;
}

run_result run(const std::string &exe, const std::vector<std::string> &args, const std::string &cwd,
               const std::string *stdin_bytes, int timeout_s) {
    // Output goes to private files outside the work folder, so the folder
    // holds only what the program itself wrote and parallel runs never meet.
    scratch_dir capture;
    launch how{.exe = exe, .args = args, .cwd = cwd};
    // A null pointer leaves in_path unset, while a pointer to an empty string gives the program an
    // empty file to read.
    if (stdin_bytes) {
        how.in_path = capture.file(".stdin");
        capture.write(".stdin", *stdin_bytes);
    }
    how.out_path = capture.file(".stdout");
    how.err_path = capture.file(".stderr");
    how.timeout_s = timeout_s;
    run_result r;
    {
        // The inner block ends the process object before the captures are read, so the program has
        // finished writing. The files vanish with capture on return, which is why their text is
        // copied into r.
        process p(how);
        r.status = p.wait();
    }
    r.out = text_of(read_file(how.out_path), "standard output");
    r.err = text_of(read_file(how.err_path), "standard error");
    return r;
}

int run_without_streams(const std::string &exe, const std::vector<std::string> &args,
                        const std::string &cwd) {
    process p({.exe = exe, .args = args, .cwd = cwd, .no_streams = true});
    return p.wait();
}

// Brings captured text to plain line feeds so that one expected text serves every system. On
// Windows "a\r\nb" becomes "a\nb"; a bare line feed fails the running test and the text comes back
// unchanged. Elsewhere nothing is altered.
std::string text_of(const std::string &written, const char *stream) {
#ifdef _WIN32
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\n' && (i == 0 || written[i - 1] != '\r')) {
            ADD_FAILURE() << stream << " has a line feed without a CR before it, at byte " << i;
            return written;
        }
        // Drops a CR just when a line feed follows directly. From "\r\r\n" the first CR stays and
        // the second goes, so a stray CR remains visible to the test.
        if (written[i] != '\r' || i + 1 == written.size() || written[i + 1] != '\n')
            text += written[i];
    }
    return text;
#else
    (void)stream;
    return written;
#endif
}

// A file that cannot be opened gives an empty string, the same as an empty file; a test that must
// tell them apart checks for existence as well.
std::string read_file(const std::string &path) {
    std::ifstream in(fs_path(path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> result;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            result.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Text after the last line feed counts as a line, but a final line feed adds none: "a\n\nb"
    // gives "a", "" and "b", and "a\n" gives just "a".
    if (!cur.empty()) result.push_back(cur);
    return result;
}

// Going through u8string makes the path class read the bytes as UTF-8; from a plain string Windows
// would use its own code page. utf8() is the way back.
fs::path fs_path(const std::string &utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8(const fs::path &path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Returns nanoseconds since 1970, or -1 when the file cannot be examined. On POSIX systems lstat
// gives the date of a link itself, not of its target.
std::int64_t modified_ns(const std::string &path) {
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(system_path(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    std::int64_t ticks = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
        data.ftLastWriteTime.dwLowDateTime);
    return (ticks - ticks_before_1970) * 100;
#else
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
}

bool set_modified(const std::string &path, std::int64_t seconds) {
#ifdef _WIN32
    HANDLE h = CreateFileW(system_path(path).c_str(), FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // One second is 10000000 ticks, so the earlier date of 1000000000 s gives 10^16 +
    // 116444736000000000 = 126444736000000000. modified_ns() undoes this exactly, which the
    // comparison in keeps_earlier_date() relies on.
    auto ticks = static_cast<std::uint64_t>(seconds * 10000000 + ticks_before_1970);
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    bool set = SetFileTime(h, nullptr, &time, &time) != 0;
    CloseHandle(h);
    return set;
#else
    timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
#endif
}

// Counts the names a file has: 1 for an ordinary file, 2 after one hard link is made, and -1 when
// it cannot be examined.
int link_count(const std::string &path) {
#ifdef _WIN32
    HANDLE h = CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return known ? static_cast<int>(info.nNumberOfLinks) : -1;
#else
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_nlink) : -1;
#endif
}

} // namespace harness
