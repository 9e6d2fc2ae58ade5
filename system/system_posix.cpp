// The system services of system.h on POSIX systems.
#include "system.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sys {

namespace {

file_identity identity_of(const struct stat &info) {
    file_identity id;
    id.volume = static_cast<std::uint64_t>(info.st_dev);
    id.index = static_cast<std::uint64_t>(info.st_ino);
    id.size = static_cast<std::uint64_t>(info.st_size);
    id.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    id.changed_ns = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 +
                    static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return id;
}

// The temporaries' names live in static buffers, so that a signal handler
// can remove them with async-signal-safe calls; each is known to the run by
// the name it will be renamed to.
char temporary_names[max_temporaries][PATH_MAX];
volatile sig_atomic_t temporary_made[max_temporaries] = {};
std::string final_names[max_temporaries];

// The place of the temporary made for name, max_temporaries when there is
// none.
int temporary_for(const std::string &name) {
    for (int i = 0; i < max_temporaries; ++i)
        if (temporary_made[i] && final_names[i] == name) return i;
    return max_temporaries;
}

constexpr int stopping_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds the stopping signals back while a file is made, renamed or removed,
// so that the handler never sees the temporary half recorded and no stop
// leaves the private file with its name.
class signals_held {
  public:
    signals_held() {
        sigset_t held;
        sigemptyset(&held);
        for (int sig : stopping_signals)
            sigaddset(&held, sig);
        sigprocmask(SIG_BLOCK, &held, &saved_);
    }
    ~signals_held() {
        int error = errno;
        sigprocmask(SIG_SETMASK, &saved_, nullptr);
        errno = error;
    }
    signals_held(const signals_held &) = delete;
    signals_held &operator=(const signals_held &) = delete;

  private:
    sigset_t saved_;
};

extern "C" void remove_temporary_and_stop(int sig) {
    for (int i = 0; i < max_temporaries; ++i)
        if (temporary_made[i]) unlink(temporary_names[i]);
    // The action is back to its default (SA_RESETHAND): the program stops by
    // this signal, as make and the shell expect to see.
    raise(sig);
}

// Different in every process and every call; a clash is still possible, and
// the exclusive creation then asks for another name.
std::uint64_t next_random() {
    static std::uint64_t seed = 0;
    if (seed == 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        seed = static_cast<std::uint64_t>(now.tv_nsec) ^
               static_cast<std::uint64_t>(now.tv_sec) << 30 ^
               static_cast<std::uint64_t>(getpid()) << 44;
    }
    std::uint64_t z = (seed += 0x9E3779B97F4A7C15u);
    z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9u;
    z = (z ^ z >> 27) * 0x94D049BB133111EBu;
    return z ^ z >> 31;
}

constexpr int random_chars = 10;

// Writes the varying end of the temporary's name, its NUL included, at p.
void put_temporary_ending(char *p, temporary_naming naming) {
    if (naming == temporary_naming::numbered) {
        static unsigned serial = 0;
        std::string digits = std::to_string(serial++);
        std::memcpy(p, digits.c_str(), digits.size() + 1);
        return;
    }
    std::uint64_t bits = next_random();
    for (int i = 0; i < random_chars; ++i, bits /= 36)
        p[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[bits % 36];
    p[random_chars] = '\0';
}

} // namespace

std::size_t folder_length(const std::string &name) {
    return name.find_last_of("/\\") + 1; // 0 without a separator
}

bool is_absolute(const std::string &name) {
    return !name.empty() && name[0] == '/';
}

file_handle open_for_reading(const char *name, readable accepted) {
    bool regular_only = accepted == readable::regular_files;
    int fd = open(name, O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
    if (fd < 0) return no_file;
    struct stat info;
    if (fstat(fd, &info) != 0 || (regular_only ? !S_ISREG(info.st_mode) : S_ISDIR(info.st_mode))) {
        close(fd);
        return no_file;
    }
    return fd;
}

bool identify_open_file(file_handle file, file_identity &identity) {
    struct stat info;
    if (fstat(static_cast<int>(file), &info) != 0) return false;
    identity = identity_of(info);
    return true;
}

bool identify(const char *name, file_identity &identity, bool &folder) {
    struct stat info;
    if (stat(name, &info) != 0) return false;
    identity = identity_of(info);
    folder = S_ISDIR(info.st_mode);
    return true;
}

std::ptrdiff_t read_some(file_handle file, void *buffer, std::size_t size) {
    for (;;) {
        ssize_t n = read(static_cast<int>(file), buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool write_all(file_handle file, const void *bytes, std::size_t size, empty_write told_as) {
    const char *p = static_cast<const char *>(bytes);
    while (size > 0) {
        ssize_t n = write(static_cast<int>(file), p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0 && told_as == empty_write::no_space) errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_text(file_handle file, const void *text, std::size_t size) {
    return write_all(file, text, size, empty_write::no_space);
}

bool rewind_file(file_handle file) {
    return lseek(static_cast<int>(file), 0, SEEK_SET) == 0;
}

bool close_file(file_handle file) {
    return close(static_cast<int>(file)) == 0;
}

file_handle standard_input() {
    return STDIN_FILENO;
}

file_handle standard_output() {
    return STDOUT_FILENO;
}

file_handle standard_error() {
    return STDERR_FILENO;
}

file_handle create_private_file() {
    // The file loses its name at once, so only the open handle keeps it.
    signals_held held;
    char name[] = "Fwd_refsXXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) unlink(name);
    return fd;
}

file_handle create_temporary(const std::string &name, const char *prefix, temporary_naming naming) {
    bool numbered = naming == temporary_naming::numbered;
    std::size_t folder = name.rfind('/') + 1; // 0 without a '/'
    std::string stem = prefix;
    if (numbered) stem += std::to_string(getpid()) + "-";
    // Room for the longest ending and the terminating NUL.
    std::size_t ending_room = numbered ? 12 : random_chars + 1;
    if (folder + stem.size() + ending_room > PATH_MAX) {
        errno = ENAMETOOLONG;
        return no_file;
    }
    signals_held held;
    int slot = 0;
    while (slot < max_temporaries && temporary_made[slot])
        ++slot;
    if (slot == max_temporaries) {
        errno = EMFILE;
        return no_file;
    }
    char *temporary_name = temporary_names[slot];
    char *p = temporary_name;
    std::memcpy(p, name.data(), folder);
    p += folder;
    std::memcpy(p, stem.data(), stem.size());
    p += stem.size();
    int attempts = numbered ? 1000 : 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        put_temporary_ending(p, naming);
        // 0666: the umask then gives it the permissions of any new file.
        int fd = open(temporary_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            final_names[slot] = name;
            temporary_made[slot] = 1;
            return fd;
        }
        if (errno != EEXIST) break;
    }
    return no_file;
}

bool rename_temporary(const std::string &name) {
    signals_held held;
    int slot = temporary_for(name);
    if (slot == max_temporaries) {
        errno = ENOENT;
        return false;
    }
    if (rename(temporary_names[slot], name.c_str()) != 0) return false;
    temporary_made[slot] = 0;
    return true;
}

void remove_temporary() {
    signals_held held;
    for (int i = 0; i < max_temporaries; ++i) {
        if (temporary_made[i]) unlink(temporary_names[i]);
        temporary_made[i] = 0;
    }
}

bool set_up_process() {
    signal(SIGPIPE, SIG_IGN);
    // Past a file size limit a write fails and the run stops cleanly,
    // instead of the signal ending it with the temporary left behind.
    signal(SIGXFSZ, SIG_IGN);
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd) return false;
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_stop;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (int sig : stopping_signals)
        sigaddset(&action.sa_mask, sig);
    for (int sig : stopping_signals) {
        // A signal ignored by whoever started the program (nohup, a
        // background job) stays ignored.
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(sig, &action, nullptr);
    }
    return true;
}

} // namespace sys
