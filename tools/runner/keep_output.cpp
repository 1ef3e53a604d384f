#include "keep_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "file_bytes.h"
#include "unique_name.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

void keep_run(const fs::path &dir, const RunOutput &output) {
    auto keep = [&](const char *suffix, const std::string &bytes) {
        std::string name = run_name_text(output.run);
        name += ".";
        name += suffix;
        write_file(dir / name, bytes);
    };
    keep("stdout", output.out);
    keep("stderr", output.err);
    if (output.record) keep("result", *output.record);
    if (output.trace) keep("trace", *output.trace);
    keep("command", output.command + "\n");
}

// Renames `fresh` to `own`; an `own` already there is exchanged with it in one step and
// then removed, so that `own` is never missing nor half written.
void put_in_place(const fs::path &fresh, const fs::path &own) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, own.c_str(), RENAME_NOREPLACE) == 0) return;
        if (errno != EEXIST) break;
        if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, own.c_str(), RENAME_EXCHANGE) == 0) {
            std::error_code ignored;
            fs::remove_all(fresh, ignored);  // now the one that was there
            return;
        }
        if (errno != ENOENT) break;  // removed meanwhile by another runner: try the plain rename again
    }
    throw std::runtime_error("--keep-output: cannot put " + own.string() +
                             " in place: " + std::strerror(errno));
}

}  // namespace

void prepare_keep_dir(const fs::path &dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (error)
        throw std::runtime_error("--keep-output: cannot make " + dir.string() + ": " + error.message());
    if (access(dir.c_str(), W_OK) != 0) {
        throw std::runtime_error("--keep-output: cannot write into " + dir.string() + ": " +
                                 std::strerror(errno));
    }
}

bool keeps(const KeepChoice &choice, const ProgramResult &result) {
    if (!choice.dir || result.outputs.empty()) return false;
    return choice.all || !result.meets(result.judged);
}

fs::path kept_directory(const KeepChoice &choice, const std::string &program) {
    return choice.dir.value_or(fs::path()) / program;
}

// Another runner may keep the same program in the same directory at the same time: each
// fills a directory of its own, then puts it in place in one step, and the last one
// there stays, whole.
void keep_output(const KeepChoice &choice, const ProgramResult &result) {
    if (!keeps(choice, result)) return;
    fs::path own = kept_directory(choice, result.name);
    fs::path fresh = *choice.dir / unique_name_beside(result.name);
    if (mkdir(fresh.c_str(), 0777) != 0)
        throw std::runtime_error("--keep-output: cannot write into " + choice.dir->string() + ": " +
                                 std::strerror(errno));
    try {
        for (const auto &output : result.outputs) keep_run(fresh, output);
        put_in_place(fresh, own);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        throw;
    }
}

}  // namespace qel
