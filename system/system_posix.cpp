// The system services of system.h on POSIX systems.
#include "large_block.h"
#include "system.h"
#include "temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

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

constexpr int stopping_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGXCPU,
                                    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

sigset_t stopping_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : stopping_signals)
        sigaddset(&set, sig);
    return set;
}

// Holds the stopping signals back while a file is made, renamed or removed,
// so that the handler never sees a temporary half recorded and no stop
// leaves the private file with its name.
class signals_held {
  public:
    signals_held() {
        sigset_t held = stopping_set();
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

struct pending_output {
    std::string temporary; // its name now, which a stop removes
    std::string name;      // the output it becomes
    int fd;                // open, and locked where the file system can
    dev_t device;
    ino_t inode;
};

// Changed only with the stopping signals held, so that the handler always
// finds it whole.
std::vector<pending_output> pending;
volatile sig_atomic_t temporaries_removed = 0;
// set_up_process was called: the program owns the process and its signals.
bool process_owned = false;

extern "C" void remove_temporaries_and_stop(int sig) {
    // Every stopping signal is held while this runs (the handler's mask),
    // so a second one, as timeout sends to the whole group, cannot end the
    // program before the temporaries are gone.
    if (!temporaries_removed) {
        temporaries_removed = 1;
        for (const pending_output &p : pending)
            unlink(p.temporary.c_str());
    }
    // Then the program stops by this signal, as make and the shell expect
    // to see: the default action back, and the signal again, delivered as
    // soon as the handler returns.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(sig, &default_action, nullptr);
    raise(sig);
}

// What makes the random names of one process differ from another's.
std::uint64_t entropy() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) ^ static_cast<std::uint64_t>(now.tv_sec) << 30;
}

bool is_pending(const struct stat &info) {
    for (const pending_output &p : pending)
        if (p.device == info.st_dev && p.inode == info.st_ino) return true;
    return false;
}

// Removes the temporaries in folder that no live run holds: only a run that
// has ended, however abruptly, has let go of its lock. A file system that
// cannot lock ends the sweep at its first temporary.
void sweep(const std::string &folder) {
    static std::vector<std::string> swept;
    for (const std::string &done : swept)
        if (done == folder) return;
    swept.push_back(folder);
    DIR *entries = opendir(folder.empty() ? "." : folder.c_str());
    if (entries == nullptr) return;
    bool locks = true;
    while (locks) {
        const dirent *entry = readdir(entries);
        if (entry == nullptr) break;
        if (!is_temporary_name(entry->d_name)) continue;
        std::string path = folder + entry->d_name;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && !is_pending(held)) {
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                // Still the file at that name: its owner may have renamed it
                // into place and let go since the open.
                struct stat named;
                if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                    named.st_ino == held.st_ino)
                    unlink(path.c_str());
            } else {
                locks = errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR;
            }
        }
        close(fd);
    }
    closedir(entries);
}

// The folder the system puts name in: on POSIX systems a backslash is part
// of a file's name.
std::string folder_of(const std::string &name) {
    return name.substr(0, name.rfind('/') + 1); // "" without a '/'
}

} // namespace

std::size_t folder_length(const std::string &name) {
    return name.find_last_of("/\\") + 1; // 0 without a separator
}

bool is_absolute(const std::string &name) {
    return !name.empty() && name[0] == '/';
}

file_handle open_for_reading(const char *name) {
    int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return no_file;
    struct stat info;
    int refused = 0;
    if (fstat(fd, &info) != 0)
        refused = errno;
    else if (S_ISDIR(info.st_mode))
        refused = EISDIR;
    else if (S_ISREG(info.st_mode))
        return fd;
    close(fd);
    errno = refused;
    return no_file;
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

int last_write_error() {
    return errno != 0 ? errno : EIO;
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

file_handle create_private_file(const std::string &name) {
    // The file loses its name at once, so only the open handle keeps it.
    std::string pattern = folder_of(name) + "Fwd_refsXXXXXX";
    signals_held held;
    int fd = mkstemp(&pattern[0]);
    if (fd >= 0) unlink(pattern.c_str());
    return fd;
}

file_handle create_temporary(const std::string &name, temporary_kind kind) {
    std::string folder = folder_of(name);
    sweep(folder);
    signals_held held;
    pending.reserve(pending.size() + 1);
    int attempts = kind == temporary_kind::assembler ? 1000 : 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string hidden =
            temporary_name(folder, kind, static_cast<std::uint64_t>(getpid()), entropy());
        // Made under a name that no sweep looks at, and locked before it
        // takes its hidden name.
        std::string fresh = hidden + "~";
        // 0666: the umask then gives it the permissions of any new file.
        int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return no_file;
        }
        bool named = false;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A link, unlike a rename, never takes the name of another file.
            named = link(fresh.c_str(), hidden.c_str()) == 0;
            if (!named && errno == EEXIST) {
                unlink(fresh.c_str());
                close(fd);
                continue;
            }
        }
        // Without locks or links the temporary keeps the name no sweep
        // touches.
        if (named) unlink(fresh.c_str());
        struct stat info {};
        fstat(fd, &info);
        pending.push_back({named ? hidden : fresh, name, fd, info.st_dev, info.st_ino});
        return fd;
    }
    return no_file;
}

bool confirm_written(file_handle temporary) {
    // Closing a second handle reports what closing the file would (a file
    // system over a network reports late), and the first keeps the lock.
    int copy = dup(static_cast<int>(temporary));
    return copy >= 0 && close(copy) == 0;
}

void remove_temporary(file_handle temporary) {
    signals_held held;
    for (auto p = pending.begin(); p != pending.end(); ++p)
        if (p->fd == temporary) {
            unlink(p->temporary.c_str());
            close(p->fd);
            pending.erase(p);
            return;
        }
}

void remove_temporaries() {
    signals_held held;
    for (const pending_output &p : pending) {
        unlink(p.temporary.c_str());
        close(p.fd);
    }
    pending.clear();
}

bool commit_temporaries(std::string &refused) {
    // A program that owns its process holds the signals from here on: once
    // an output is new, no stop may end the run with a stop's status.
    sigset_t held = stopping_set();
    if (process_owned) sigprocmask(SIG_BLOCK, &held, nullptr);
    signals_held restored_unless_owned;
    bool all = true;
    int error = 0;
    // The first made goes in place last (see system.h).
    for (auto p = pending.rbegin(); p != pending.rend(); ++p) {
        if (all && rename(p->temporary.c_str(), p->name.c_str()) != 0) {
            all = false;
            error = errno;
            refused = p->name;
        }
        if (!all) unlink(p->temporary.c_str());
        close(p->fd);
    }
    pending.clear();
    errno = error;
    return all;
}

bool set_up_process() {
    signal(SIGPIPE, SIG_IGN);
    // Past a file size limit a write fails and the run stops cleanly,
    // instead of the signal ending it with the temporary left behind.
    signal(SIGXFSZ, SIG_IGN);
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd) return false;
    // Every pending image keeps its temporary open, and locked, until the
    // commit: as many as the system allows.
    constexpr rlim_t enough = 1 << 16;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < enough) {
        rlim_t wanted = files.rlim_max < enough ? files.rlim_max : enough;
#ifdef OPEN_MAX
        // macOS refuses more than this, whatever the hard limit.
        if (wanted > OPEN_MAX) wanted = OPEN_MAX;
#endif
        if (wanted > files.rlim_cur) {
            files.rlim_cur = wanted;
            setrlimit(RLIMIT_NOFILE, &files);
        }
    }
    process_owned = true;
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_stop;
    action.sa_mask = stopping_set();
    for (int sig : stopping_signals) {
        // A signal ignored by whoever started the program (nohup, a
        // background job) stays ignored.
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(sig, &action, nullptr);
    }
    return true;
}

// Huge pages are asked for on Linux only, in a mapping of whole huge pages
// aligned to their size; elsewhere, and for smaller blocks, operator new.
namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// A mapping of size bytes (whole huge pages) that starts at a huge page's
// boundary; nullptr when the system refuses.
unsigned char *map_huge_pages(std::size_t size) {
    constexpr std::size_t huge = large_block::huge_size;
    std::size_t spread = size + huge;
    void *raw = mmap(nullptr, spread, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto *start = static_cast<unsigned char *>(raw);
    std::size_t before = (huge - reinterpret_cast<std::uintptr_t>(start) % huge) % huge;
    if (before > 0) munmap(start, before);
    munmap(start + before + size, huge - before);
    unsigned char *aligned = start + before;
    // Only advice: without it the block is in small pages, and just as good.
    madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}
#endif

} // namespace

large_block::large_block(std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (size >= huge_size) {
        std::size_t whole = (size + huge_size - 1) / huge_size * huge_size;
        bytes_ = map_huge_pages(whole);
        if (bytes_ == nullptr) throw std::bad_alloc();
        mapped_ = whole;
        return;
    }
#endif
    bytes_ = static_cast<unsigned char *>(::operator new(size));
}

large_block large_block::growable(std::size_t size, std::size_t most) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (size <= most) {
        // Address space only: no page is given, nor counted against the
        // system's memory, before grow makes it usable.
        const std::size_t whole = (most + huge_size - 1) / huge_size * huge_size;
        void *raw = mmap(nullptr, whole + huge_size, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (raw != MAP_FAILED) {
            auto *start = static_cast<unsigned char *>(raw);
            std::size_t before =
                (huge_size - reinterpret_cast<std::uintptr_t>(start) % huge_size) % huge_size;
            if (before > 0) munmap(start, before);
            munmap(start + before + whole, huge_size - before);
            large_block block;
            block.bytes_ = start + before;
            block.mapped_ = whole;
            block.growable_ = true;
            if (block.grow(size)) return block;
        }
    }
#else
    (void)most;
#endif
    large_block block(size);
    if (!block.zeroed()) std::memset(block.bytes(), 0, size);
    return block;
}

bool large_block::grow(std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!growable_ || size > mapped_ || (usable_ < huge_size && size >= huge_size)) return false;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t usable = (size + page - 1) / page * page;
    if (usable <= usable_) return true;
    if (mprotect(bytes_ + usable_, usable - usable_, PROT_READ | PROT_WRITE) != 0) return false;
    // Only advice, as for any large block.
    if (usable >= huge_size) madvise(bytes_, usable, MADV_HUGEPAGE);
    usable_ = usable;
    return true;
#else
    (void)size;
    return false;
#endif
}

void large_block::release() {
    if (bytes_ == nullptr) return;
    if (mapped_ > 0)
        munmap(bytes_, mapped_);
    else
        ::operator delete(bytes_);
    bytes_ = nullptr;
}

} // namespace sys
