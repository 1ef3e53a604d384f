// A tool in miniature for the process runner's tests: it catches the interruption
// signals, holds a temporary directory and runs a program in it, several copies at
// once in threads, as the suite's runner does.
//
//   process_test_driver unwind|slow|exit RUNS INFO_FILE PROGRAM [ARGUMENT...]
//   process_test_driver streams INPUT RESULT_FILE PROGRAM [ARGUMENT...]
//
// It writes "PID DIRECTORY" to INFO_FILE before the runs start; each run has
// QEL_RUN_INDEX set to its number and prints how it ended and how much it captured.
// Interrupted, it either unwinds (the directory goes with its destructor); or, with
// `slow`, first makes INFO_FILE.stopping and takes a second more, as a tool writing
// its reports would; or, with `exit`, leaves at once through exit_interrupted (the
// directory goes through the registry).  With `streams` it runs PROGRAM once, reading
// INPUT, and writes what the run wrote to stdout and then to stderr into RESULT_FILE:
// its own standard streams may have been closed when it started.  Exit status: 0 after
// the runs, 128 + the signal when interrupted, 1 when a run could not be made, 2 when
// called wrongly.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "interruption.h"
#include "process.h"
#include "temporary_directory.h"

namespace {

struct Runs {
    bool exit_at_once = false;
    bool slow_stop = false;
    qel::ProcessSpec launch;
    std::atomic<int> interrupted{0};
    std::atomic<bool> failed{false};
    std::mutex printing;
};

void run_one(Runs &runs, int index) {
    qel::ProcessSpec launch = runs.launch;
    launch.environment["QEL_RUN_INDEX"] = std::to_string(index);
    try {
        qel::ProcessResult result = qel::run_process(launch);
        std::lock_guard hold(runs.printing);
        std::printf("%s: stdout %zu bytes, stderr %zu bytes\n", result.how_it_ended().c_str(),
                    result.out.size(), result.err.size());
    } catch (const qel::Interrupted &stop) {
        if (runs.exit_at_once) qel::exit_interrupted(stop.signal());
        runs.interrupted = stop.signal();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "process_test_driver: %s\n", error.what());
        runs.failed = true;
    }
}

int drive(Runs &runs, int count, const char *info_file) {
    qel::TemporaryDirectory scratch("process-driver");
    qel::write_file(info_file, std::to_string(getpid()) + " " + scratch.path().string() + "\n");
    runs.launch.working_directory = scratch.path().string();
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(run_one, std::ref(runs), i);
    for (auto &thread : threads) thread.join();
    if (runs.interrupted && runs.slow_stop) {
        qel::write_file(std::string(info_file) + ".stopping", "");
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (runs.interrupted) throw qel::Interrupted(runs.interrupted);
    return runs.failed ? 1 : 0;
}

int run_with_input(char **argv, int argc) {
    qel::ProcessSpec launch;
    launch.stdin_path = argv[2];
    launch.program = argv[4];
    launch.arguments.assign(argv + 5, argv + argc);
    launch.timeout = std::chrono::seconds(60);
    try {
        qel::ProcessResult result = qel::run_process(launch);
        qel::write_file(argv[3], result.out + result.err);
        return 0;
    } catch (const std::exception &error) {
        qel::write_file(argv[3], std::string("process_test_driver: ") + error.what() + "\n");
        return 1;
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "streams" && argc >= 5) return run_with_input(argv, argc);
    int count = argc > 2 ? std::atoi(argv[2]) : 0;
    if (argc < 5 || (mode != "unwind" && mode != "slow" && mode != "exit") || count < 1) {
        std::fputs(
            "usage: process_test_driver unwind|slow|exit RUNS INFO_FILE PROGRAM [ARGUMENT...]\n"
            "       process_test_driver streams INPUT RESULT_FILE PROGRAM [ARGUMENT...]\n",
            stderr);
        return 2;
    }
    Runs runs;
    runs.exit_at_once = mode == "exit";
    runs.slow_stop = mode == "slow";
    runs.launch.program = argv[4];
    runs.launch.arguments.assign(argv + 5, argv + argc);
    runs.launch.timeout = std::chrono::seconds(60);
    try {
        qel::install_interrupt_handlers();
        return drive(runs, count, argv[3]);
    } catch (const qel::Interrupted &stop) {
        return stop.exit_status();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "process_test_driver: %s\n", error.what());
        return 1;
    }
}
