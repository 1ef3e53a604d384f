#include "suite_runs.h"

#include <fstream>
#include <stdexcept>

#include "file_bytes.h"

namespace qel {

namespace fs = std::filesystem;

std::vector<std::string> suite_programs(const fs::path &manifest) {
    std::ifstream in(manifest);
    if (!in) throw std::runtime_error("cannot read " + manifest.string());
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        std::string name = line.substr(0, line.find(' '));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::vector<DirectRun> suite_runs(const SuitePaths &paths, const fs::path &scratch,
                                  const std::vector<std::string> &wrapper) {
    std::vector<DirectRun> runs;
    for (const auto &name : suite_programs(paths.manifest)) {
        fs::path files = scratch / name;
        fs::path input = paths.expected_dir / name / "stdin";
        DirectRun run;
        run.command = wrapper;
        run.command.push_back((paths.program_dir / name).string());
        run.input = fs::exists(input) ? input : fs::path();
        run.environment = {{"LD_LIBRARY_PATH", std::nullopt},
                           {"LD_PRELOAD", std::nullopt},
                           {"QEL_RESULT_FILE", std::nullopt},
                           {"QEL_TRACE_FILE", std::nullopt}};
        for (const char *way : {"with-file", "without-file", "traced"}) {
            DirectRun each = run;
            each.label = name + ", " + way;
            each.directory = files / way;
            fs::create_directories(each.directory);
            runs.push_back(std::move(each));
        }
        DirectRun &with_file = runs[runs.size() - 3];
        with_file.environment["QEL_RESULT_FILE"] = (files / "result").string();
        write_file(files / "result", "stale result record\n");
        DirectRun &traced = runs.back();
        traced.environment["LD_PRELOAD"] = paths.tracer.string();
        traced.environment["QEL_TRACE_FILE"] = (files / "trace").string();
    }
    return runs;
}

}  // namespace qel
