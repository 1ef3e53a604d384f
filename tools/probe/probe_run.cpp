/*
 * Runs one child process per case and turns its outcome, together with the record file it may
 * leave, into a ProbeResult. The scheduler calls back with an index: the run step fills that slot
 * of a shared vector and says whether the case failed, and the hand-on step moves the result out
 * to the caller. A slot must therefore be filled before it is handed on.
 */
#include "probe_run.h"

#include <optional>

#include "call_protocol.h"
#include "call_record.h"
#include "classify.h"
#include "file_bytes.h"
#include "interruption.h"
#include "process.h"
#include "scheduler.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace qel {

namespace {

ProbeResult run_case(const ProbeCase &probe, const ProbeSetup &setup, const fs::path &scratch) {
    fs::path record_file = scratch / (probe.name + ".record");
    ProcessSpec launch;
    launch.program = setup.call_program;
    launch.arguments = {probe.name};
    launch.environment = setup.environment;
    launch.environment[probe_protocol::record_variable] = record_file.string();
    launch.timeout = setup.timeout;
    auto start = std::chrono::steady_clock::now();
    ProcessResult run = run_process(launch);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The call executable makes the file when main begins: none means the run ended
    // while the libraries loaded.
    std::optional<std::string> record;
    if (fs::exists(record_file)) record = read_file(record_file);
    ProbeResult result = classify(probe, read_call_record(record, run), run);
    result.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
    return result;
}

}  // namespace

SchedulerOutcome run_cases(const std::vector<ProbeCase> &cases, const ProbeSetup &setup) {
    TemporaryDirectory scratch("qelprobe");
    // Sized once and never resized, so a run writes its own slot without moving another's.
    std::vector<std::optional<ProbeResult>> results(cases.size());
    Scheduler scheduler(cases.size(), setup.limits);
    SchedulerWork work;
    work.run = [&](std::size_t index) {
        results[index] = run_case(cases[index], setup, scratch.path());
        // Without a `fails` function no case is judged failed.
        return setup.fails && setup.fails(cases[index], *results[index]);
    };
    work.hand_on = [&](std::size_t index) { setup.on_result(index, std::move(*results[index])); };
    return scheduler.run(work);
}

}  // namespace qel
