#include "live_run.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "harness.h"

namespace live {

run::run(const std::string &exe, const std::vector<std::string> &args, const std::string &cwd,
         const options &opts) {
    char dir[] = "/tmp/live-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
    capture_dir_ = dir;
    err_path_ = capture_dir_ + "/stderr";
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(exe.c_str()));
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(pipe_fds[1], 1);
        dup2(err, 2);
        // The run must meet the signals as a shell would start it, whatever
        // the test runner ignores.
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            std::signal(s, SIG_DFL);
        if (opts.file_size_limit > 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(opts.file_size_limit),
                         static_cast<rlim_t>(opts.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        alarm(120);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    close(err);
    close(in);
    out_fd_ = pipe_fds[0];
    if (pid_ < 0) throw std::runtime_error("fork failed");
}

run::~run() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        finish();
    }
    if (out_fd_ >= 0) close(out_fd_);
    unlink(err_path_.c_str());
    rmdir(capture_dir_.c_str());
}

bool run::output_started() const {
    int queued = 0;
    return ioctl(out_fd_, FIONREAD, &queued) == 0 && queued > 0;
}

int run::finish() {
    char buf[1 << 16];
    for (;;) {
        ssize_t n = read(out_fd_, buf, sizeof buf);
        if (n > 0) {
            out_.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
}

std::string run::err() const {
    return harness::read_file(err_path_);
}

bool wait_until(const std::function<bool()> &condition, int timeout_s) {
    for (long waited = 0; waited < timeout_s * 1000L; ++waited) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

} // namespace live
