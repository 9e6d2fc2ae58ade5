// The system services of system.h on Windows. File names are UTF-8: the
// programs' manifest makes it the active code page, so the narrow calls
// take any name.
#include "large_block.h"
#include "system.h"
#include "temporary_names.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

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

struct pending_output {
    std::string name; // the output it becomes
    HANDLE handle;    // open until it has taken that name
};

// The pending temporaries and the open private files, and the lock that
// the console's stop handler takes too, so that it never sees one half made,
// half renamed or half closed.
std::vector<pending_output> pending;
std::vector<HANDLE> private_files;
bool committed = false;
SRWLOCK pending_lock = SRWLOCK_INIT;

class pending_held {
  public:
    pending_held() { AcquireSRWLockExclusive(&pending_lock); }
    ~pending_held() { ReleaseSRWLockExclusive(&pending_lock); }
    pending_held(const pending_held &) = delete;
    pending_held &operator=(const pending_held &) = delete;
};

// start, the process number and a counter, for the private file.
std::string numbered_name(const std::string &start) {
    static unsigned serial = 0;
    return start + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++);
}

// What makes the random names of one process differ from another's.
std::uint64_t entropy() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart);
}

// Removes the temporaries in folder that no live run holds: a live run
// keeps its own open, and shares it with no one who would delete it, until
// it has its output's name, so only those of ended runs can go.
void sweep(const std::string &folder) {
    static std::vector<std::string> swept;
    for (const std::string &done : swept)
        if (done == folder) return;
    swept.push_back(folder);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + ".*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            is_temporary_name(found.cFileName))
            DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Marks an open temporary to go when its handle closes, as the end of the
// process closes it.
void delete_on_close(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

// Gives an open temporary the output's name, replacing what is there (a
// link included, never followed) at once. Renamed through its own handle, the
// file is open until it has its new name, so no other run's sweep can
// delete it on the way, as it could between a close and a rename by name.
// A program holding the output's file open makes it fail like any other
// cause.
bool rename_open_file(HANDLE handle, const std::string &name) {
    int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.c_str(), -1, nullptr, 0);
    if (length == 0) {
        note_system_error();
        return false;
    }
    // The name follows the fixed part, whose one character holds its end.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) +
                                      static_cast<std::size_t>(length) * sizeof(WCHAR));
    auto *rename = new (buffer.data()) FILE_RENAME_INFO{};
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(length - 1) * sizeof(WCHAR);
    MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, rename->FileName, length);
    if (SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                   static_cast<DWORD>(buffer.size())))
        return true;
    note_system_error();
    return false;
}

// The console's code page before the programs set UTF-8, 0 when unchanged.
UINT console_code_page = 0;

void restore_console() {
    if (console_code_page != 0) SetConsoleOutputCP(console_code_page);
}

// Ctrl-C, Ctrl-Break, a closed console, a logoff or a shutdown: the
// temporaries go, and the program ends at once with the status a Ctrl-C
// gives; after the commit, the run ends as its work says. The lock is never
// released, so the run cannot make another temporary meanwhile; ending
// without the runtime's exit handlers is what a signal does on POSIX
// systems.
BOOL WINAPI remove_temporaries_and_stop(DWORD) {
    AcquireSRWLockExclusive(&pending_lock);
    if (committed) {
        ReleaseSRWLockExclusive(&pending_lock);
        return TRUE;
    }
    // Closed here, so that each is gone before the program's end is seen:
    // those that the end of the process closes may (under Wine) still be
    // there when whoever waits for it sees it end.
    for (const pending_output &p : pending) {
        delete_on_close(p.handle);
        CloseHandle(p.handle);
    }
    for (HANDLE h : private_files)
        CloseHandle(h);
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

file_handle open_for_reading(const char *name) {
    // Others may go on writing, renaming or removing the file: a reader that
    // must see it unchanged checks its identity. A folder cannot be opened
    // this way at all.
    HANDLE h =
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        note_system_error();
        DWORD attributes = GetFileAttributesA(name);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            errno = EISDIR;
        return no_file;
    }
    // Only a file on a disk: never a console, a pipe or a device.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return file_of(h);
    CloseHandle(h);
    errno = 0;
    return no_file;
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
    pending_held held;
    for (auto p = private_files.begin(); p != private_files.end(); ++p)
        if (*p == handle_of(file)) {
            private_files.erase(p);
            break;
        }
    if (CloseHandle(handle_of(file))) return true;
    note_system_error();
    return false;
}

int last_write_error() {
    return errno_for(GetLastError());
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

file_handle create_private_file(const std::string &beside) {
    // Opened by no one else, hidden, and deleted by the system when the
    // handle closes, which the end of the process does however it ends.
    std::string start = beside.substr(0, folder_length(beside)) + ".asm-refs-";
    pending_held held;
    private_files.reserve(private_files.size() + 1);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = numbered_name(start);
        HANDLE h = CreateFileA(
            name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            private_files.push_back(h);
            return file_of(h);
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    note_system_error();
    return no_file;
}

file_handle create_temporary(const std::string &name, temporary_kind kind) {
    std::string folder = name.substr(0, folder_length(name));
    sweep(folder);
    pending_held held;
    pending.reserve(pending.size() + 1);
    int attempts = kind == temporary_kind::assembler ? 1000 : 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string temporary = temporary_name(folder, kind, GetCurrentProcessId(), entropy());
        // Others may read it, but no one may delete it while it is open:
        // the stop handler deletes it through its own handle. Its
        // permissions are those the folder gives any new file.
        HANDLE h = CreateFileA(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            pending.push_back({name, h});
            return file_of(h);
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    note_system_error();
    return no_file;
}

bool confirm_written(file_handle) {
    // Closing reports nothing that the writes did not.
    return true;
}

void remove_temporary(file_handle temporary) {
    pending_held held;
    for (auto p = pending.begin(); p != pending.end(); ++p)
        if (p->handle == handle_of(temporary)) {
            delete_on_close(p->handle);
            CloseHandle(p->handle);
            pending.erase(p);
            return;
        }
}

void remove_temporaries() {
    pending_held held;
    for (const pending_output &p : pending) {
        delete_on_close(p.handle);
        CloseHandle(p.handle);
    }
    pending.clear();
}

bool commit_temporaries(std::string &refused) {
    pending_held held;
    committed = true;
    bool all = true;
    // The first made goes in place last (see system.h).
    for (auto p = pending.rbegin(); p != pending.rend(); ++p) {
        if (all && !rename_open_file(p->handle, p->name)) {
            all = false;
            refused = p->name;
        }
        if (!all) delete_on_close(p->handle);
        // The writes reported every failure already: closing a file on a
        // disk reports nothing more.
        CloseHandle(p->handle);
    }
    pending.clear();
    return all;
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
    SetConsoleCtrlHandler(remove_temporaries_and_stop, TRUE);
    return true;
}

// Large pages need a privilege that users rarely hold: plain memory.
large_block::large_block(std::size_t size)
    : bytes_(static_cast<unsigned char *>(::operator new(size))) {}

// No address space is kept ahead: each size is a block of its own.
large_block large_block::growable(std::size_t size, std::size_t) {
    large_block block(size);
    std::memset(block.bytes(), 0, size);
    return block;
}

bool large_block::grow(std::size_t) {
    return false;
}

void large_block::release() {
    ::operator delete(bytes_);
    bytes_ = nullptr;
}

} // namespace sys
