#include "direct_loop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <stdexcept>

extern char **environ;

namespace qel {

namespace {

std::vector<std::string> environment_with(const std::map<std::string, std::optional<std::string>> &changes) {
    std::vector<std::string> entries;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        if (changes.count(text.substr(0, text.find('='))) == 0) entries.push_back(text);
    }
    for (const auto &[name, value] : changes) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

std::vector<char *> pointers(const std::vector<std::string> &strings) {
    std::vector<char *> result;
    for (const auto &text : strings) result.push_back(const_cast<char *>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    FileActions(const FileActions &) = delete;
    FileActions &operator=(const FileActions &) = delete;
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t *get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

DirectLoop::DirectLoop(const std::vector<DirectRun> &runs) {
    for (const auto &run : runs) {
        prepared_.push_back({run.command, environment_with(run.environment),
                             run.input.empty() ? "/dev/null" : run.input.string(),
                             (run.directory / "stdout").string(), (run.directory / "stderr").string(),
                             run.directory.string()});
    }
}

void DirectLoop::run() const {
    for (const auto &each : prepared_) {
        FileActions actions;
        posix_spawn_file_actions_addchdir_np(actions.get(), each.directory.c_str());
        posix_spawn_file_actions_addopen(actions.get(), 0, each.input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(actions.get(), 1, each.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(actions.get(), 2, each.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<char *> argv = pointers(each.argv), envp = pointers(each.envp);
        pid_t pid = 0;
        int error = posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), envp.data());
        if (error != 0)
            throw std::runtime_error("cannot start " + each.argv[0] + ": " + std::strerror(error));
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
        }
    }
}

}  // namespace qel
