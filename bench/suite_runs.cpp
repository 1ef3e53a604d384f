/*
 * Expands each case into three runs that share command, input and base environment, and differ in
 * working directory and in the variables added for result file or tracer. Nothing is started here,
 * but the directories and the prepared result files are made on disk.
 */
#include "suite_runs.h"

#include "expectation.h"
#include "file_bytes.h"
#include "runs.h"
#include "suite_cases.h"
#include "wrapped_command.h"

namespace qel {

namespace fs = std::filesystem;

std::vector<DirectRun> suite_runs(const SuitePaths &paths, const fs::path &scratch,
                                  const std::vector<std::string> &wrapper) {
    std::vector<DirectRun> runs;
    for (const auto &name : programs_in(paths.expected_dir)) {
        Expectation expected = load_case(paths.expected_dir, name);
        fs::path files = scratch / name;
        DirectRun run;
        run.command = wrapped_command(wrapper, {(paths.program_dir / expected.program).string()});
        run.input = expected.input.value_or(fs::path());
        // An empty optional unsets the variable, so values in the caller's environment cannot
        // reach a run that is meant to go without them.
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
        // Relies on the order of the loop above: the last three entries are this case's, with-file
        // first and traced last. Both references stay valid because nothing is appended while they
        // are used.
        DirectRun &with_file = runs[runs.size() - 3];
        with_file.environment["QEL_RESULT_FILE"] = (files / "result").string();
        write_file(files / "result", stale_record);
        DirectRun &traced = runs.back();
        traced.environment["LD_PRELOAD"] = paths.tracer.string();
        traced.environment["QEL_TRACE_FILE"] = (files / "trace").string();
    }
    return runs;
}

}  // namespace qel
