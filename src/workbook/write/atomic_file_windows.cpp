// Writing a file whole or not at all, the Windows way: the temporary file
// is created beside the target through the wide-character API (UTF-8 names
// of any script), forced to the disk, and then put in the target's place
// by ReplaceFileW, which keeps what the replaced file was (its security
// settings, attributes and creation time), or by MoveFileExW with
// write-through for a new file. Windows refuses to replace a file that
// another program holds open (Excel keeps every workbook it shows open) or
// that is marked read-only; both get a message of their own, and the old
// file stays as it was. There are no symbolic links to follow here: a
// shortcut (.lnk) is a file of its own.

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include "workbook/failure.hpp"
#include "workbook/platform/native_path.hpp"
#include "workbook/write/atomic_file.hpp"
#include "workbook/write/write_messages.hpp"

namespace brelvo {
namespace {

[[noreturn]] void fail(const std::string& message) { throw WorkbookError(message); }

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The folder part of a path, "." for a bare name; "C:" stays "C:\".
std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "." : ".";
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string in_folder(const std::string& folder, const std::string& name) {
    return is_separator(folder.back()) ? folder + name : folder + "\\" + name;
}

std::wstring wide(const std::string& utf8) { return native_path(utf8).wstring(); }

// The system's own text for an error code, in the user's language.
std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n > 0 && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L'.' ||
                                message.back() == L' '))
        message.pop_back();
    if (message.empty()) return system_error_reason(code);
    return utf8_name(std::filesystem::path(message));
}

bool sharing_error(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

// The reason, in Italian, for a Windows error met while creating, writing or
// replacing a file in `folder`.
std::string describe_error(DWORD code, const std::string& folder) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE: return describe_write_errno(ENOENT, folder);
        case ERROR_DIRECTORY: return describe_write_errno(ENOTDIR, folder);
        case ERROR_ACCESS_DENIED: return describe_write_errno(EACCES, folder);
        case ERROR_WRITE_PROTECT: return describe_write_errno(EROFS, folder);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return describe_write_errno(ENOSPC, folder);
        case ERROR_FILENAME_EXCED_RANGE: return describe_write_errno(ENAMETOOLONG, folder);
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return describe_write_errno(ENOMEM, folder);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return kHeldOpenReason;
        default: return system_message(code);
    }
}

DWORD attributes_of(const std::string& path) { return GetFileAttributesW(wide(path).c_str()); }

bool read_only(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether another program holds `file` open so that it cannot be replaced:
// replacing needs the right to delete it, which a program that opened it
// without sharing deletion (Excel, any editor that locks its file) denies.
bool held_open(const std::string& file) {
    HANDLE h = CreateFileW(wide(file).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return sharing_error(GetLastError());
}

// Refuses an existing target that cannot be replaced, before anything is
// written.
void check_replaceable(const WriteTarget& t) {
    const DWORD attributes = attributes_of(t.file);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;  // a new file
    if (read_only(attributes)) fail(cannot_replace_message(t.path, kReadOnlyFileReason));
    if (held_open(t.file)) fail(cannot_replace_message(t.path, kHeldOpenReason));
}

// Why replacing the target failed: what the target is now says it better
// than ReplaceFileW's own codes, which only tell which step failed.
std::string describe_replace_error(DWORD code, const WriteTarget& t) {
    if (read_only(attributes_of(t.file))) return kReadOnlyFileReason;
    if (sharing_error(code) || held_open(t.file)) return kHeldOpenReason;
    if (code == ERROR_UNABLE_TO_REMOVE_REPLACED || code == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
        code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        return describe_error(ERROR_ACCESS_DENIED, t.folder);
    return describe_error(code, t.folder);
}

// A name for a new file in `folder` that no file has yet.
std::string unique_name(const std::string& folder, const char* suffix) {
    static std::mt19937_64 gen = [] {
        std::random_device entropy;
        return std::mt19937_64((std::uint64_t{entropy()} << 32) ^ entropy() ^ GetCurrentProcessId());
    }();
    char name[64];
    std::snprintf(name, sizeof name, ".~brelvo-%016llx.%s", static_cast<unsigned long long>(gen()), suffix);
    return in_folder(folder, name);
}

}  // namespace

WriteTarget examine_target(const std::string& path) {
    if (path.empty()) fail(empty_output_path_message());
    if (is_separator(path.back())) fail(output_path_is_folder_message(path));
    WriteTarget t{path, path, folder_of(path)};

    const DWORD folder = attributes_of(t.folder);
    if (folder == INVALID_FILE_ATTRIBUTES)
        fail(cannot_write_message(path, describe_error(GetLastError(), t.folder)));
    if (!(folder & FILE_ATTRIBUTE_DIRECTORY))
        fail(output_folder_not_folder_message(path, t.folder));
    const DWORD file = attributes_of(t.file);
    if (file != INVALID_FILE_ATTRIBUTES && (file & FILE_ATTRIBUTE_DIRECTORY))
        fail(output_path_is_folder_message(path));
    check_replaceable(t);
    return t;
}

bool folder_is_full(const WriteTarget& target) {
    ULARGE_INTEGER available{};
    return GetDiskFreeSpaceExW(wide(target.folder).c_str(), &available, nullptr, nullptr) &&
           available.QuadPart == 0;
}

TempFile::TempFile(const WriteTarget& target) : target_(target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = unique_name(target.folder, "tmp");
        HANDLE h = CreateFileW(wide(candidate).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            path_ = std::move(candidate);
            return;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            fail(cannot_write_message(target.path, describe_error(code, target.folder)));
    }
    fail(no_temporary_file_message(target.folder));
}

TempFile::~TempFile() {
    if (!path_.empty()) DeleteFileW(wide(path_).c_str());
}

void TempFile::finish() const {
    // Opened anew: the libraries replace the file created above by name.
    HANDLE h = CreateFileW(wide(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool flushed = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
    const DWORD code = GetLastError();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!flushed)
        fail(writing_failed_message(target_.path, describe_error(code, target_.folder)));
}

void TempFile::commit() {
    const std::wstring target = wide(target_.file), temp = wide(path_);
    if (attributes_of(target_.file) == INVALID_FILE_ATTRIBUTES) {
        if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            const DWORD code = GetLastError();
            fail(cannot_write_message(target_.path, describe_error(code, target_.folder)));
        }
        path_.clear();
        return;
    }
    // With a backup name the old file is never lost: whichever step fails,
    // it is either still in place or at the backup name, whence it goes back.
    const std::string backup = unique_name(target_.folder, "bak");
    const std::wstring wide_backup = wide(backup);
    if (!ReplaceFileW(target.c_str(), temp.c_str(), wide_backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) {
        const DWORD code = GetLastError();
        // The old file went to the backup name but the new one did not take
        // its place: it goes back.
        if (attributes_of(target_.file) == INVALID_FILE_ATTRIBUTES && attributes_of(backup) != INVALID_FILE_ATTRIBUTES)
            MoveFileExW(wide_backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        fail(cannot_replace_message(target_.path, describe_replace_error(code, target_)));
    }
    path_.clear();
    DeleteFileW(wide_backup.c_str());
    // Make the replacement itself durable; the file is in place either way.
    HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(h);
        CloseHandle(h);
    }
}

}  // namespace brelvo
