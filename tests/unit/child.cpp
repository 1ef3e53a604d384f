/*
 * Forks the test process, runs a function in the child and reports how it ended and what it wrote.
 * The three standard streams are files in memory, not pipes, so the child cannot block on a full
 * pipe and the parent can read everything after the wait.
 */
#include "child.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

int memory_file(const char *name) {
    int fd = memfd_create(name, 0);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    return fd;
}

std::string contents(int fd) {
    std::string text;
    char buffer[65536];
    // The child's writes moved the file offset, which fork() shares, so reading must start over
    // from the beginning.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

}  // namespace

ChildOutcome run_in_child(const std::function<void()> &body, std::string_view input) {
    int in = memory_file("stdin");
    if (write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        throw std::runtime_error("cannot write the child's input");
    }
    lseek(in, 0, SEEK_SET);
    int out = memory_file("stdout");
    int err = memory_file("stderr");
    // Text still buffered at the fork would be copied into the child and written again into its
    // captured output.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        body();
        std::exit(0);
    }
    close(in);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildOutcome outcome;
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.out = contents(out);
    outcome.err = contents(err);
    return outcome;
}
