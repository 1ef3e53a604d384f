// The environment a child starts with, built whole before it starts: the tool's own
// (or none), changed as the launch says, in the order of the names, with the run's
// number last.  One block of text and the pointers into it, so that the child only
// reads what the tool prepared.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel {

class Environment {
  public:
    using Changes = std::map<std::string, std::optional<std::string>>;

    // `inherited`: the tool's environment (null-terminated), or null for none.  A variable
    // named twice keeps its last value; an entry without '=' is dropped.  `run` 0: no
    // run variable is added.
    Environment(char *const *inherited, const Changes &changes, unsigned long run);
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    char *const *envp() const { return pointers_.data(); }
    std::vector<std::string> entries() const;

  private:
    std::string text_;
    std::vector<char *> pointers_;
};

}  // namespace qel
