#include "workbook/write/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "workbook/failure.hpp"
#include "workbook/write/write_messages.hpp"

namespace brelvo {
namespace {

[[noreturn]] void fail(const std::string& message) { throw WorkbookError(message); }

// The folder part of a path, "." for a bare name.
std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string in_folder(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// As many links in a row as the kernel follows itself.
constexpr int kMaxLinks = 40;

// The file a path leads to, its own symbolic links followed (a chain of
// them too), so that the file is replaced and not the link; a relative link
// counts from the link's folder. A path that is no link, or that cannot be
// examined, is the file itself: the checks that follow report what is wrong.
std::string follow_links(const std::string& path) {
    std::string file = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
        if (hops == kMaxLinks)
            fail(cannot_write_message(path, describe_write_errno(ELOOP, folder_of(file))));
        std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 256, '\0');
        ssize_t n;
        while ((n = readlink(file.c_str(), link.data(), link.size())) >= static_cast<ssize_t>(link.size()))
            link.resize(link.size() * 2);
        if (n <= 0) return file;  // gone meanwhile: the checks that follow see it as it is now
        link.resize(static_cast<std::size_t>(n));
        file = link.front() == '/' ? link : in_folder(folder_of(file), link);
    }
}

// The permission bits a new file gets: 0666 less the user's umask, read
// without changing it where the kernel tells it.
mode_t new_file_mode() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return 0666 & ~static_cast<mode_t>(mask);
    }
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Gives the file open at `fd` what the file `replaced` has: its owner and
// group where the user may give them (root may give both, the owner a group
// of their own), and its permission bits without the set-user-ID, set-group-ID
// and sticky bits, which a data file has no use for. With no regular file to
// replace, the permissions of any new file. Best effort: a file system
// without Unix permissions (a FAT memory stick) refuses them and gives the
// file what it gives every file, and the write goes on.
void take_permissions(int fd, const std::string& replaced) {
    struct stat st {};
    mode_t mode = 0;
    if (stat(replaced.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // the new file stays the user's own, in the user's group
        }
        mode = st.st_mode & 0777;
    } else {
        mode = new_file_mode();
    }
    if (fchmod(fd, mode) != 0) {
        // kept as created: readable by its owner alone
    }
}

}  // namespace

WriteTarget examine_target(const std::string& path) {
    if (path.empty()) fail(empty_output_path_message());
    if (path.back() == '/') fail(output_path_is_folder_message(path));
    WriteTarget t{path, follow_links(path), "."};
    if (t.file.back() == '/') fail(output_path_is_folder_message(path));
    t.folder = folder_of(t.file);

    struct stat st {};
    if (stat(t.folder.c_str(), &st) != 0)
        fail(cannot_write_message(path, describe_write_errno(errno, t.folder)));
    if (!S_ISDIR(st.st_mode))
        fail(output_folder_not_folder_message(path, t.folder));
    if (stat(t.file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        fail(output_path_is_folder_message(path));
    return t;
}

bool folder_is_full(const WriteTarget& target) {
    struct statvfs vfs {};
    return statvfs(target.folder.c_str(), &vfs) == 0 && vfs.f_bavail == 0;
}

TempFile::TempFile(const WriteTarget& target) : target_(target) {
    std::random_device entropy;
    std::mt19937_64 gen((std::uint64_t{entropy()} << 32) ^ entropy() ^ static_cast<std::uint64_t>(getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, ".~brelvo-%016llx.tmp", static_cast<unsigned long long>(gen()));
        std::string candidate = in_folder(target.folder, name);
        // The owner's alone while it is written: the permissions it is to
        // have come at the end (finish), once it is complete. The libraries
        // that write it keep them when they replace it with files of their own.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            path_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST)
            fail(cannot_write_message(target.path, describe_write_errno(errno, target.folder)));
    }
    fail(no_temporary_file_message(target.folder));
}

TempFile::~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
}

void TempFile::finish() const {
    // Opened anew: the libraries replace the file created above by name.
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) take_permissions(fd, target_.file);
    if (fd < 0 || fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0) close(fd);
        fail(writing_failed_message(target_.path, describe_write_errno(err, target_.folder)));
    }
    close(fd);
}

void TempFile::commit() {
    if (rename(path_.c_str(), target_.file.c_str()) != 0) {
        const int err = errno;
        if (err == EISDIR) fail(output_path_is_folder_message(target_.path));
        fail(cannot_replace_message(target_.path, describe_write_errno(err, target_.folder)));
    }
    path_.clear();
    // Make the rename itself durable; the file is in place either way.
    const int dir = open(target_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

}  // namespace brelvo
