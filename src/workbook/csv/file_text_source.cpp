#include "workbook/csv/text_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"

namespace brelvo {
namespace {

[[noreturn]] void unreadable(const std::string& path) {
    if (errno == EACCES) throw WorkbookError(file_access_denied_message(path));
    throw WorkbookError(file_unreadable_message(path));
}

}  // namespace

FileTextSource::FileTextSource(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) unreadable(path_);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        ::close(fd_);
        errno = error;
        unreadable(path_);
    }
    size_ = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

FileTextSource::~FileTextSource() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t FileTextSource::read(char* dst, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd_, dst, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) unreadable(path_);
    }
}

void FileTextSource::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) != 0) unreadable(path_);
}

}  // namespace brelvo
