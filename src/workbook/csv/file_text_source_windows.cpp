#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "workbook/csv/text_source.hpp"
#include "workbook/failure.hpp"
#include "workbook/read_messages.hpp"
#include "workbook/platform/native_path.hpp"

// The file source of a delimited text on Windows: the file is opened by its
// UTF-16 name (the narrow open would read the UTF-8 name in the ANSI code
// page), in binary mode so that line ends and bytes reach the parser as they
// are, and not inherited by other processes.

namespace brelvo {
namespace {

[[noreturn]] void unreadable(const std::string& path) {
    if (errno == EACCES) throw WorkbookError(file_access_denied_message(path));
    throw WorkbookError(file_unreadable_message(path));
}

}  // namespace

FileTextSource::FileTextSource(const std::string& path) : path_(path) {
    fd_ = ::_wopen(native_path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd_ < 0) unreadable(path_);
    struct _stat64 st {};
    if (::_fstat64(fd_, &st) != 0) {
        const int error = errno;
        ::_close(fd_);
        errno = error;
        unreadable(path_);
    }
    size_ = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

FileTextSource::~FileTextSource() {
    if (fd_ >= 0) ::_close(fd_);
}

std::size_t FileTextSource::read(char* dst, std::size_t n) {
    // _read takes an unsigned int count.
    const unsigned int count = n > INT_MAX ? INT_MAX : static_cast<unsigned int>(n);
    for (;;) {
        const int got = ::_read(fd_, dst, count);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) unreadable(path_);
    }
}

void FileTextSource::rewind() {
    if (::_lseeki64(fd_, 0, SEEK_SET) != 0) unreadable(path_);
}

}  // namespace brelvo
