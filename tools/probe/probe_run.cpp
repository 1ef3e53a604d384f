#include "probe_run.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "classify.h"
#include "file_bytes.h"
#include "interruption.h"
#include "process.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace qel {

namespace {

ProbeResult run_case(const ProbeCase &probe, const ProbeSetup &setup, const fs::path &scratch) {
    fs::path returned_file = scratch / (probe.name + ".returned");
    ProcessSpec launch;
    launch.program = setup.call_program;
    launch.arguments = {probe.name};
    launch.environment = setup.environment;
    launch.environment["QELPROBE_RETURNED"] = returned_file.string();
    launch.timeout = setup.timeout;
    ProcessResult run = run_process(launch);
    // The call executable opens the file before the call, and writes to it only when
    // the call comes back.
    std::optional<std::string> returned;
    if (fs::exists(returned_file)) returned = read_file(returned_file);
    if (returned && returned->empty()) returned.reset();
    return classify(probe, run, returned);
}

}  // namespace

std::vector<ProbeResult> run_cases(const std::vector<ProbeCase> &cases, const ProbeSetup &setup) {
    TemporaryDirectory scratch("qelprobe");
    std::vector<ProbeResult> results(cases.size());
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto work = [&] {
        for (std::size_t index; (index = next++) < cases.size();) {
            try {
                results[index] = run_case(cases[index], setup, scratch.path());
            } catch (...) {
                std::lock_guard hold(failure_lock);
                if (!failure) failure = std::current_exception();
                next = cases.size();  // no new case starts
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < setup.jobs && i < cases.size(); ++i) workers.emplace_back(work);
    work();
    for (auto &worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
    return results;
}

}  // namespace qel
