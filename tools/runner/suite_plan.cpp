/*
 * Fixes the judging, the runtimes and the run settings before any program starts. plan_suite
 * selects the main runtime and, when asked, a reference runtime by the same helper, then copies
 * their environments to where the runs and the judging look for them. A step that throws ends the
 * planning there.
 */
#include "suite_plan.h"

#include "layout.h"
#include "suite_cases.h"

namespace qel {

namespace {

RuntimeSelection preloading_runtime(const std::optional<std::filesystem::path> &dir, const Options &options,
                                    const std::vector<std::filesystem::path> &programs, bool strict) {
    RuntimeSelection selection = select_runtime(dir, default_library_dir(), programs, strict);
    // Done inside the helper so that both runtimes get the same preload, before plan_suite copies
    // either environment.
    preload_in_runs(selection, options.preload);
    return selection;
}

RunSettings run_settings(const Options &options, const RuntimeSelection &runtime) {
    RunSettings run;
    run.program_dir = options.program_dir;
    run.tracer = options.tracer;
    run.timeout = options.timeout;
    run.capture_limit = options.capture_limit;
    run.wrapper = options.wrapper;
    run.outputs_kept = options.keep.dir.has_value();
    run.environment = runtime.environment;
    return run;
}

}  // namespace

SuitePlan plan_suite(const Options &options, const std::vector<std::string> &all,
                     const std::vector<std::filesystem::path> &programs,
                     const std::function<void(const RuntimeSelection &)> &runtime_checked) {
    Judging judging;
    judging.level = options.level;
    if (options.expect_fail_file) judging.expected_failures = read_name_list(*options.expect_fail_file, all);
    if (options.keep.dir) prepare_keep_dir(*options.keep.dir);
    RuntimeSelection runtime =
        preloading_runtime(options.runtime_dir, options, programs, options.strict_runtime);
    runtime_checked(runtime);
    std::optional<RuntimeSelection> reference;
    if (options.reference_runtime_dir) {
        // The reference runtime is selected with strict off, whatever options.strict_runtime says.
        reference = preloading_runtime(options.reference_runtime_dir, options, programs, false);
        judging.reference_environment = reference->environment;
    }
    // Copies the runtime's environment, so it must come before the runtime is moved into the plan.
    RunSettings run = run_settings(options, runtime);
    return {std::move(runtime), std::move(reference), std::move(run), std::move(judging)};
}

}  // namespace qel
