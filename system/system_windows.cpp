// The system services of system.h on Windows. File names are UTF-8: the
// programs' manifest makes it the active code page, so the narrow calls
// take any name.
#include "system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sys {

namespace {

// The error numbers that the messages describe, for the system's errors.
int errno_for(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    default: return EIO;
    }
}

void note_system_error() {
    errno = errno_for(GetLastError());
}

HANDLE handle_of(file_handle file) {
    return reinterpret_cast<HANDLE>(file);
}

file_handle file_of(HANDLE handle) {
    return reinterpret_cast<file_handle>(handle);
}

// Between 1601, where the system's file times start, and 1970, in its
// 100-nanosecond steps; nanoseconds since 1601 would not fit in 64 bits.
constexpr std::int64_t ticks_before_1970 = 116444736000000000;

file_identity identity_of(const BY_HANDLE_FILE_INFORMATION &info) {
    file_identity id;
    id.volume = info.dwVolumeSerialNumber;
    id.index = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    id.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    std::int64_t ticks = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
        info.ftLastWriteTime.dwLowDateTime);
    id.modified_ns = (ticks - ticks_before_1970) * 100;
    return id;
}

// The largest piece one ReadFile or WriteFile call takes.
DWORD piece(std::size_t size) {
    constexpr std::size_t most = 1u << 30;
    return static_cast<DWORD>(size < most ? size : most);
}

// The temporaries' names, each known to the run by the name it will be
// renamed to, and the lock that the console's stop handler takes too, so
// that it never sees a temporary half made or half renamed.
std::string temporary_names[max_temporaries];
bool temporary_made[max_temporaries] = {};
std::string final_names[max_temporaries];
SRWLOCK temporary_lock = SRWLOCK_INIT;

// The place of the temporary made for name, max_temporaries when there is
// none.
int temporary_for(const std::string &name) {
    for (int i = 0; i < max_temporaries; ++i)
        if (temporary_made[i] && final_names[i] == name) return i;
    return max_temporaries;
}

class temporary_held {
  public:
    temporary_held() { AcquireSRWLockExclusive(&temporary_lock); }
    ~temporary_held() { ReleaseSRWLockExclusive(&temporary_lock); }
    temporary_held(const temporary_held &) = delete;
    temporary_held &operator=(const temporary_held &) = delete;
};

// start, the process number and a counter (temporary_naming::numbered).
std::string numbered_name(const std::string &start) {
    static unsigned serial = 0;
    return start + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++);
}

// Different in every process and every call; a clash is still possible, and
// the exclusive creation then asks for another name.
std::uint64_t next_random() {
    static std::uint64_t seed = 0;
    if (seed == 0) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        seed = static_cast<std::uint64_t>(now.QuadPart) ^
               static_cast<std::uint64_t>(GetCurrentProcessId()) << 44;
    }
    std::uint64_t z = (seed += 0x9E3779B97F4A7C15u);
    z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9u;
    z = (z ^ z >> 27) * 0x94D049BB133111EBu;
    return z ^ z >> 31;
}

// start and ten random letters and digits (temporary_naming::random).
std::string random_name(const std::string &start) {
    std::string name = start;
    std::uint64_t bits = next_random();
    for (int i = 0; i < 10; ++i, bits /= 36)
        name += "0123456789abcdefghijklmnopqrstuvwxyz"[bits % 36];
    return name;
}

// The console's code page before the programs set UTF-8, 0 when unchanged.
UINT console_code_page = 0;

void restore_console() {
    if (console_code_page != 0) SetConsoleOutputCP(console_code_page);
}

// Ctrl-C, Ctrl-Break, a closed console, a logoff or a shutdown: the
// temporary goes, and the program ends at once with the status a Ctrl-C
// gives. The lock is never released, so the run cannot make another
// temporary meanwhile; ending without the runtime's exit handlers is what a
// signal does on POSIX systems.
BOOL WINAPI remove_temporary_and_stop(DWORD) {
    AcquireSRWLockExclusive(&temporary_lock);
    for (int i = 0; i < max_temporaries; ++i)
        if (temporary_made[i]) DeleteFileA(temporary_names[i].c_str());
    restore_console();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
}

bool is_console(DWORD which) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

} // namespace

std::size_t folder_length(const std::string &name) {
    std::size_t end = name.find_last_of("/\\") + 1; // 0 without a separator
    // "C:prog.asm" names prog.asm in drive C's current folder.
    bool drive = name.size() >= 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return end == 0 && drive ? 2 : end;
}

bool is_absolute(const std::string &name) {
    bool drive = name.size() >= 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return drive || (!name.empty() && (name[0] == '/' || name[0] == '\\'));
}

file_handle open_for_reading(const char *name, readable accepted) {
    // Others may go on writing, renaming or removing the file: a reader that
    // must see it unchanged checks its identity. A folder cannot be opened
    // this way at all.
    HANDLE h =
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return no_file;
    if (accepted == readable::all_but_folders) return file_of(h);
    // Only a file on a disk: never a console, a pipe or a device.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(h);
        return no_file;
    }
    return file_of(h);
}

bool identify_open_file(file_handle file, file_identity &identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle_of(file), &info)) return false;
    identity = identity_of(info);
    return true;
}

bool identify(const char *name, file_identity &identity, bool &folder) {
    // Attributes alone, which no other program's sharing can refuse; a
    // folder opens only with backup semantics.
    HANDLE h = CreateFileA(name, FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!known) return false;
    identity = identity_of(info);
    folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

std::ptrdiff_t read_some(file_handle file, void *buffer, std::size_t size) {
    DWORD got = 0;
    if (ReadFile(handle_of(file), buffer, piece(size), &got, nullptr)) return got;
    DWORD error = GetLastError();
    // A pipe whose writer has gone has simply ended.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    errno = errno_for(error);
    return -1;
}

// A write of nothing is a full disk here, whatever the caller asks.
bool write_all(file_handle file, const void *bytes, std::size_t size, empty_write) {
    const char *p = static_cast<const char *>(bytes);
    while (size > 0) {
        DWORD put = 0;
        if (!WriteFile(handle_of(file), p, piece(size), &put, nullptr)) {
            note_system_error();
            return false;
        }
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        p += put;
        size -= put;
    }
    return true;
}

bool write_text(file_handle file, const void *text, std::size_t size) {
    const char *p = static_cast<const char *>(text);
    const char *end = p + size;
    char lines[1 << 13];
    while (p < end) {
        std::size_t n = 0;
        // Room for two bytes is left at every step: a line feed takes them.
        while (p < end && n < sizeof lines - 1) {
            if (*p == '\n') lines[n++] = '\r';
            lines[n++] = *p++;
        }
        if (!write_all(file, lines, n, empty_write::no_space)) return false;
    }
    return true;
}

bool rewind_file(file_handle file) {
    LARGE_INTEGER start{};
    if (SetFilePointerEx(handle_of(file), start, nullptr, FILE_BEGIN)) return true;
    note_system_error();
    return false;
}

bool close_file(file_handle file) {
    if (CloseHandle(handle_of(file))) return true;
    note_system_error();
    return false;
}

file_handle standard_input() {
    return file_of(GetStdHandle(STD_INPUT_HANDLE));
}

file_handle standard_output() {
    return file_of(GetStdHandle(STD_OUTPUT_HANDLE));
}

file_handle standard_error() {
    return file_of(GetStdHandle(STD_ERROR_HANDLE));
}

file_handle create_private_file() {
    // Opened by no one else, hidden, and deleted by the system when the
    // handle closes, which the end of the process does however it ends.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = numbered_name(".asm-refs-");
        HANDLE h = CreateFileA(
            name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) return file_of(h);
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    note_system_error();
    return no_file;
}

file_handle create_temporary(const std::string &name, const char *prefix, temporary_naming naming) {
    bool numbered = naming == temporary_naming::numbered;
    std::string start = name.substr(0, folder_length(name)) + prefix;
    temporary_held held;
    int slot = 0;
    while (slot < max_temporaries && temporary_made[slot])
        ++slot;
    if (slot == max_temporaries) {
        errno = EMFILE;
        return no_file;
    }
    int attempts = numbered ? 1000 : 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string temporary = numbered ? numbered_name(start) : random_name(start);
        if (temporary.size() >= 1 << 15) {
            errno = ENAMETOOLONG;
            return no_file;
        }
        // Others may read it; the stop handler may delete it while it is
        // open. Its permissions are those the folder gives any new file.
        HANDLE h =
            CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            temporary_names[slot] = temporary;
            final_names[slot] = name;
            temporary_made[slot] = true;
            return file_of(h);
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    note_system_error();
    return no_file;
}

bool rename_temporary(const std::string &name) {
    temporary_held held;
    int slot = temporary_for(name);
    if (slot == max_temporaries) {
        errno = ENOENT;
        return false;
    }
    // One rename that replaces the name's file, or a link there, at once. A
    // program holding that file open makes it fail like any other cause.
    if (!MoveFileExA(temporary_names[slot].c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        note_system_error();
        return false;
    }
    temporary_made[slot] = false;
    return true;
}

void remove_temporary() {
    temporary_held held;
    for (int i = 0; i < max_temporaries; ++i) {
        if (temporary_made[i]) DeleteFileA(temporary_names[i].c_str());
        temporary_made[i] = false;
    }
}

bool set_up_process() {
    // A missing standard handle hands its place to no file here, and a
    // closed pipe is a failed write: nothing to guard against. A drive
    // without a disk is an error, never a dialog box that waits for a user.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The messages and the listing are UTF-8, like the file names in them.
    if ((is_console(STD_OUTPUT_HANDLE) || is_console(STD_ERROR_HANDLE)) &&
        GetConsoleOutputCP() != CP_UTF8) {
        console_code_page = GetConsoleOutputCP();
        if (SetConsoleOutputCP(CP_UTF8))
            std::atexit(restore_console);
        else
            console_code_page = 0;
    }
    // A Ctrl-C that whoever started the program turned off stays off: the
    // system then never calls the handler for it.
    SetConsoleCtrlHandler(remove_temporary_and_stop, TRUE);
    return true;
}

} // namespace sys
