// The tracer's own descriptors in a program that may close any descriptor and open a
// file of its own at the same number.  Each is known by the file it names; before each
// use it is checked to name that file still, and when it does not, the file is opened
// again by a path (never created) and taken only if it is that file.  Nothing here
// allocates, and every call is async-signal-safe.
#pragma once

#include <sys/types.h>

#include <climits>

namespace qel {

struct FileIdentity {
    ino_t inode = 0;
    mode_t type = 0;  // S_IFREG, S_IFIFO, ...
    dev_t device = 0;
    bool any_device = false;  // known by its inode and type alone (a pipe named by inode)
};

// The identity of the file `fd` names; false when fd names none.
bool identity_of(int fd, FileIdentity &file);

class KeptDescriptor {
  public:
    // `fd` (-1: none yet) for `file`, which `path` reaches again, opened with `flags`.
    void keep(int fd, const FileIdentity &file, const char *path, int flags);

    // The descriptor, opened again when it names the file no more; -1 with errno set
    // when the file cannot be reached (ESTALE: the path names another file now).
    int get();

  private:
    bool names_the_file(int fd) const;

    int fd_ = -1;
    FileIdentity file_{};
    char path_[PATH_MAX] = "";
    int flags_ = 0;
};

}  // namespace qel
