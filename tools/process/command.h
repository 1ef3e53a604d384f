// A program and its arguments, ready for exec: argv, every path the program may be at
// (its own when it names a directory, else each directory of the tool's PATH in turn),
// and for each the argv that runs it through /bin/sh when it is a script without a
// "#!" line.  All of it is built before the child starts, which then only calls execve.
#pragma once

#include <string>
#include <vector>

namespace qel {

class Command {
  public:
    Command(const std::string &program, const std::vector<std::string> &arguments);
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    // Execs the program as execvpe would.  Returns only when it cannot, with the reason
    // (an errno value).  Async-signal-safe: it touches no memory but the stack.
    int exec(char *const *envp) const;

  private:
    std::vector<std::string> words_;
    std::vector<std::string> paths_;
    std::vector<char *> argv_;
    std::vector<char *> script_argvs_;  // per path: "/bin/sh" PATH argv[1]... null
};

}  // namespace qel
