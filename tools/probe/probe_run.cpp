#include "probe_run.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "call_protocol.h"
#include "call_record.h"
#include "classify.h"
#include "file_bytes.h"
#include "interruption.h"
#include "process.h"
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

std::vector<ProbeResult> run_cases(const std::vector<ProbeCase> &cases, const ProbeSetup &setup) {
    TemporaryDirectory scratch("qelprobe");
    std::vector<std::optional<ProbeResult>> results(cases.size());
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::size_t failures = 0;
    std::mutex lock;
    auto enough = [&](std::size_t count) { return setup.max_failures != 0 && count >= setup.max_failures; };
    auto work = [&] {
        for (std::size_t index; (index = next++) < cases.size();) {
            try {
                ProbeResult result = run_case(cases[index], setup, scratch.path());
                std::lock_guard hold(lock);
                if (setup.fails && setup.fails(cases[index], result) && enough(++failures))
                    next = cases.size();  // no new case starts
                results[index] = std::move(result);
            } catch (...) {
                std::lock_guard hold(lock);
                if (!failure) failure = std::current_exception();
                next = cases.size();
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < setup.jobs && i < cases.size(); ++i) workers.emplace_back(work);
    work();
    for (auto &worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
    std::vector<ProbeResult> in_order;
    std::size_t reported_failures = 0;
    for (std::size_t i = 0; i < cases.size() && results[i]; ++i) {
        in_order.push_back(std::move(*results[i]));
        if (setup.fails && setup.fails(cases[i], in_order.back()) && enough(++reported_failures)) break;
    }
    return in_order;
}

}  // namespace qel
