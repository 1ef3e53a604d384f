// What a confined process lacks, for the tests of the runtime's reading of memory: a
// seccomp filter that refuses process_vm_readv (as container profiles do), and no
// descriptor left for anything new.  Each applies to the calling process only: use them
// in a child.
#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace confined {

// Makes process_vm_readv fail with EPERM from now on; false when the system takes no
// filter (qemu-user, which has no process_vm_readv at all).
inline bool refuse_process_vm_readv() {
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_process_vm_readv, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Takes every free descriptor (under a limit lowered to a few more than are open), and
// gives them back when it goes.
class EveryDescriptorTaken {
  public:
    EveryDescriptorTaken() {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        saved_ = limit;
        limit.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &limit);
        taken_.reserve(limit.rlim_cur);
        for (int fd; (fd = dup(STDERR_FILENO)) >= 0;) taken_.push_back(fd);
    }
    ~EveryDescriptorTaken() {
        for (int fd : taken_) close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    EveryDescriptorTaken(const EveryDescriptorTaken &) = delete;
    EveryDescriptorTaken &operator=(const EveryDescriptorTaken &) = delete;

    bool none_free() const {
        int fd = dup(STDERR_FILENO);
        if (fd < 0) return true;
        close(fd);
        return false;
    }

  private:
    rlimit saved_{};
    std::vector<int> taken_;
};

}  // namespace confined
