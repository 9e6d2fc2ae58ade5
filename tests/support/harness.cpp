#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace harness {

namespace {

void remove_tree(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR *d = opendir(path.c_str())) {
            while (dirent *e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..") remove_tree(path + "/" + n);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

} // namespace

scratch_dir::scratch_dir() {
    const char *tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/xtest-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    base_ = buf.data();
    work_ = base_ + "/work";
    mkdir(work_.c_str(), 0755);
}

scratch_dir::~scratch_dir() {
    remove_tree(base_);
}

void scratch_dir::write(const std::string &name, const std::string &bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string scratch_dir::read(const std::string &name) const {
    return read_file(file(name));
}

bool scratch_dir::exists(const std::string &name) const {
    struct stat st;
    return lstat(file(name).c_str(), &st) == 0;
}

namespace {

// Far enough in the past that no run of a test can give a file this date.
std::filesystem::file_time_type earlier_date() {
    return std::filesystem::file_time_type(std::chrono::hours(24 * 365 * 20));
}

} // namespace

void scratch_dir::write_earlier(const std::string &name, const std::string &bytes) const {
    write(name, bytes);
    std::filesystem::last_write_time(file(name), earlier_date());
}

bool scratch_dir::keeps_earlier_date(const std::string &name) const {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(file(name), error)) &&
           std::filesystem::last_write_time(file(name), error) == earlier_date();
}

std::vector<std::string> scratch_dir::entries() const {
    std::vector<std::string> names;
    if (DIR *d = opendir(work_.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string program(const std::string &name) {
    return std::string(BUILD_DIR) + "/" + name;
}

std::string find_tool(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string full = (dir.empty() ? "." : dir) + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return full;
        start = end + 1;
    }
    return "";
}

run_result run(const std::string &exe, const std::vector<std::string> &args, const std::string &cwd,
               const std::string *stdin_bytes, int timeout_s) {
    // Output goes to private files outside the work folder, so the folder
    // holds only what the program itself wrote and parallel runs never meet.
    scratch_dir capture;
    std::string out_path = capture.file(".stdout"), err_path = capture.file(".stderr"),
                in_path = capture.file(".stdin");
    if (stdin_bytes) {
        std::ofstream in(in_path, std::ios::binary | std::ios::trunc);
        in << *stdin_bytes;
    }
    // Everything the child needs is prepared before the fork: other threads
    // may be running, and the child may only make plain system calls.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(exe.c_str()));
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int in = open(stdin_bytes ? in_path.c_str() : "/dev/null", O_RDONLY | O_CLOEXEC);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0 || err < 0) throw std::runtime_error("cannot open the capture files");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // A hang ends as SIGALRM instead of stalling the suite.
        alarm(static_cast<unsigned>(timeout_s));
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(in);
    close(out);
    close(err);
    if (pid < 0) throw std::runtime_error("fork failed");
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    run_result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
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
    if (!cur.empty()) result.push_back(cur);
    return result;
}

} // namespace harness
