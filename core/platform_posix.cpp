// The POSIX side of the platform layer.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

file_identity identity_of(const struct stat &info) {
    file_identity id;
    id.device = static_cast<std::uint64_t>(info.st_dev);
    id.inode = static_cast<std::uint64_t>(info.st_ino);
    id.size = static_cast<std::uint64_t>(info.st_size);
    id.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return id;
}

// The pending output's name for the signal handlers, which may only read a
// buffer that is complete whenever the flag says so.
char pending_name[4096];
volatile std::sig_atomic_t pending_set = 0;

void remember_pending(const std::string &name) {
    pending_set = 0;
    if (name.size() >= sizeof pending_name) return;
    std::memcpy(pending_name, name.c_str(), name.size() + 1);
    pending_set = 1;
}

constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds off the signals that end a run while a file is made and noted.
void hold_signals(sigset_t &before) {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : cleanup_signals)
        sigaddset(&held, signal_number);
    ::sigprocmask(SIG_BLOCK, &held, &before);
}

extern "C" void remove_pending_and_die(int signal_number) {
    if (pending_set) ::unlink(pending_name);
    // The default action, so that make and the shell see how the run ended.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

int open_regular_file(const char *name, file_identity &identity) {
    int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    identity = identity_of(info);
    return fd;
}

bool identify_open_file(int handle, file_identity &identity) {
    struct stat info;
    if (::fstat(handle, &info) != 0) return false;
    identity = identity_of(info);
    return true;
}

bool identify_named_file(const char *name, file_identity &identity, bool &is_directory) {
    struct stat info;
    if (::stat(name, &info) != 0) return false;
    identity = identity_of(info);
    is_directory = S_ISDIR(info.st_mode);
    return true;
}

long read_file(int handle, void *buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(handle, buffer, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

bool write_file(int handle, const void *data, std::size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = ::write(handle, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool rewind_file(int handle) {
    return ::lseek(handle, 0, SEEK_SET) == 0;
}

bool close_file(int handle) {
    return ::close(handle) == 0;
}

int create_private_file() {
    sigset_t before;
    hold_signals(before);
    char name[] = "Fwd_refsXXXXXX";
    int fd = ::mkstemp(name);
    if (fd >= 0) ::unlink(name);
    int error = errno;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

int create_pending_output(const std::string &folder, std::string &temporary) {
    // An interrupted run must never leave the file behind, nor remove
    // another run's file of that name.
    sigset_t before;
    hold_signals(before);
    // The process number makes the name unique among the runs of a machine;
    // the counter steps past files that an ended run of the same number left.
    static unsigned serial = 0;
    int fd = -1;
    for (int attempt = 0; attempt < 1000 && fd < 0; ++attempt) {
        temporary = folder + ".asm-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    int error = errno;
    if (fd >= 0) remember_pending(temporary);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

bool commit_pending_output(const std::string &temporary, const std::string &name) {
    bool ok = ::rename(temporary.c_str(), name.c_str()) == 0;
    int error = errno;
    if (!ok) ::unlink(temporary.c_str());
    pending_set = 0;
    errno = error;
    return ok;
}

void discard_pending_output(const std::string &temporary) {
    ::unlink(temporary.c_str());
    pending_set = 0;
}

bool prepare_process() {
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit a write fails and the run stops cleanly,
    // instead of the signal ending it with the temporary left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd) return false;
    for (int signal_number : cleanup_signals) {
        struct sigaction action = {};
        action.sa_handler = remove_pending_and_die;
        sigemptyset(&action.sa_mask);
        // A signal ignored when the run started (nohup, a background job)
        // stays ignored.
        struct sigaction before;
        if (::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal_number, &action, nullptr);
    }
    return true;
}
