/*
 * Prepares every string and pointer array an exec may need, then tries the candidate paths in
 * order. The constructor does all the allocating, so that exec() only walks finished arrays. The
 * arrays point into the object's own strings, which must stay unchanged after construction.
 */
#include "command.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace qel {

namespace {

const char shell_path[] = "/bin/sh";
const char default_search_path[] = "/bin:/usr/bin";

// Where execvpe would look for `program`, in order; an empty entry of PATH is the
// working directory the program starts in.
std::vector<std::string> candidate_paths(const std::string &program) {
    // No candidates: exec() then skips its loop and returns ENOENT.
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return {program};
    const char *search = std::getenv("PATH");
    std::string_view left = search != nullptr ? search : default_search_path;
    std::vector<std::string> paths;
    // A PATH of "/a::/b" and the program "x" give "/a/x", "x" and "/b/x"; the empty entry gets no
    // slash, which would make it the root directory.
    for (;;) {
        auto colon = left.find(':');
        std::string path(left.substr(0, colon));
        if (!path.empty()) path.push_back('/');
        path.append(program);
        paths.push_back(std::move(path));
        if (colon == std::string_view::npos) break;
        left.remove_prefix(colon + 1);
    }
    return paths;
}

// Errors after which the search goes on to the next directory.
bool look_further(int error) {
    return error == EACCES || error == ENOENT || error == ESTALE || error == ENOTDIR || error == ENODEV ||
           error == ETIMEDOUT;
}

}  // namespace

Command::Command(const std::string &program, const std::vector<std::string> &arguments)
    : paths_(candidate_paths(program)) {
    words_.reserve(arguments.size() + 1);
    words_.push_back(program);
    words_.insert(words_.end(), arguments.begin(), arguments.end());
    for (auto &word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    // Each path owns a block of argv_.size() + 1 pointers, the stride exec() uses: with two
    // arguments argv_ has 4 entries and a block 5, as the shell and the path replace argv[0].
    script_argvs_.reserve(paths_.size() * (argv_.size() + 1));
    for (auto &path : paths_) {
        script_argvs_.push_back(const_cast<char *>(shell_path));
        script_argvs_.push_back(path.data());
        script_argvs_.insert(script_argvs_.end(), argv_.begin() + 1, argv_.end());
    }
}

int Command::exec(char *const *envp) const {
    bool denied = false;
    int error = ENOENT;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        execve(paths_[i].c_str(), argv_.data(), envp);
        error = errno;
        if (error == ENOEXEC) {
            execve(shell_path, script_argvs_.data() + i * (argv_.size() + 1), envp);
            error = errno;
        }
        if (!look_further(error)) return error;
        denied = denied || error == EACCES;
    }
    // A denied file outweighs a later miss: EACCES in one directory and ENOENT in the next report
    // EACCES.
    return denied ? EACCES : error;
}

}  // namespace qel
