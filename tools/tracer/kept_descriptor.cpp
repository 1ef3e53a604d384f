/*
 * A descriptor is handed out only while fstat shows the kept inode, type and, unless any_device is
 * set, device; get makes that test on the held number and again on a reopened one.
 */
#include "kept_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "own_descriptor.h"

namespace qel {

bool identity_of(int fd, FileIdentity &file) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return false;
    file = {status.st_ino, status.st_mode & S_IFMT, status.st_dev, false};
    return true;
}

void KeptDescriptor::keep(int fd, const FileIdentity &file, const char *path, int flags) {
    fd_ = fd;
    file_ = file;
    // Copying one byte less than the array holds leaves its initial zero in place as the
    // terminator.
    std::strncpy(path_, path, sizeof path_ - 1);
    flags_ = flags;
}

bool KeptDescriptor::names_the_file(int fd) const {
    FileIdentity named;
    return identity_of(fd, named) && named.inode == file_.inode && named.type == file_.type &&
           (file_.any_device || named.device == file_.device);
}

int KeptDescriptor::get() {
    if (fd_ >= 0 && names_the_file(fd_)) return fd_;
    // The old number is the program's now (or nobody's): it is left alone.
    fd_ = -1;
    if (path_[0] == '\0') {
        errno = EBADF;
        return -1;
    }
    int again = above_standard_streams(::open(path_, flags_ | O_CLOEXEC));
    if (again < 0) return -1;
    if (!names_the_file(again)) {
        close(again);
        // Set after close, which may change errno itself, so that the caller sees ESTALE.
        errno = ESTALE;
        return -1;
    }
    fd_ = again;
    return fd_;
}

}  // namespace qel
