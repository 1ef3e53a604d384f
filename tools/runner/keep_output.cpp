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
#include "reproduce.h"
#include "unique_name.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

void keep_run(std::vector<fs::path> &kept, const fs::path &dir, const char *name, const Run &run,
              RunName which) {
    if (!run.made) return;
    auto keep = [&](const char *suffix, const std::string &bytes) {
        fs::path file = dir / (std::string(name) + "." + suffix);
        write_file(file, bytes);
        kept.push_back(file);
    };
    keep("stdout", run.process.out);
    keep("stderr", run.process.err);
    if (run.record) keep("result", *run.record);
    if (run.trace) keep("trace", *run.trace);
    keep("command", reproduce_run(run, which) + "\n");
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

// Another runner may keep the same program in the same directory at the same time: each
// fills a directory of its own, then puts it in place in one step, and the last one
// there stays, whole.
std::vector<fs::path> keep_output(const fs::path &dir, const std::string &program, const ProgramRuns &runs) {
    fs::path own = dir / program;
    fs::path fresh = dir / unique_name_beside(program);
    if (mkdir(fresh.c_str(), 0777) != 0)
        throw std::runtime_error("--keep-output: cannot write into " + dir.string() + ": " +
                                 std::strerror(errno));
    std::vector<fs::path> written;
    try {
        keep_run(written, fresh, "with-file", runs.with_file, RunName::with_file);
        keep_run(written, fresh, "without-file", runs.without_file, RunName::without_file);
        keep_run(written, fresh, "traced", runs.traced, RunName::traced);
        put_in_place(fresh, own);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        throw;
    }
    std::vector<fs::path> kept;
    for (const auto &file : written) kept.push_back(own / file.filename());
    return kept;
}

}  // namespace qel
