#include "keep_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "file_bytes.h"
#include "reproduce.h"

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

std::vector<fs::path> keep_output(const fs::path &dir, const std::string &program, const ProgramRuns &runs) {
    fs::path own = dir / program;
    fs::remove_all(own);
    fs::create_directories(own);
    std::vector<fs::path> kept;
    keep_run(kept, own, "with-file", runs.with_file, RunName::with_file);
    keep_run(kept, own, "without-file", runs.without_file, RunName::without_file);
    keep_run(kept, own, "traced", runs.traced, RunName::traced);
    return kept;
}

}  // namespace qel
