#include <cerrno>
#include <cstring>
#include <string>

#include "workbook/write/atomic_file.hpp"
#include "workbook/write/write_messages.hpp"

namespace brelvo {

std::string describe_write_errno(int err, const std::string& folder) {
    switch (err) {
        case ENOENT: return folder_missing_reason(folder);
        case ENOTDIR: return folder_path_not_folder_reason(folder);
        case EACCES:
        case EPERM: return folder_not_writable_reason(folder);
        case EROFS: return folder_read_only_medium_reason(folder);
        case ENOSPC:
#ifdef EDQUOT  // no disk quotas in the Windows C runtime
        case EDQUOT:
#endif
            return kDiskFullReason;
        case EFBIG: return kFileTooLargeReason;
        case ENAMETOOLONG: return kPathTooLongReason;
        case ELOOP: return kTooManyLinksReason;
        case EIO: return kDiskIoReason;
        case ENOMEM: return kOutOfMemoryReason;
        default: return std::strerror(err);
    }
}

bool explains_write_failure(int err) {
    switch (err) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG:
        case EIO:
        case EACCES:
        case EPERM:
        case EROFS: return true;
        default: return false;
    }
}

}  // namespace brelvo
