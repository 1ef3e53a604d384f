#include "string_check_cost.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "callgrind.h"
#include "process.h"

namespace qel {

namespace {

constexpr long checks = 1000;
constexpr int short_length = 6, long_length = 64 * 1024;
constexpr double short_goal = 700, per_byte_goal = 1.3, system_calls_goal = 1;

// What one check costs in instructions: the loop's run with twice `checks` checks less
// its run with `checks`, so that what the first checks cost once (the loader binding the
// calls, the runtime learning the loaded objects) is left out.
double instructions_per_check(const std::filesystem::path &loop, int length) {
    std::string size = std::to_string(length);
    long long once = instructions(loop, {std::to_string(checks), size});
    long long twice = instructions(loop, {std::to_string(2 * checks), size});
    return static_cast<double>(twice - once) / checks;
}

// Whether a line of valgrind's trace starts a system call: "SYSCALL[pid,tid](number) name
// ...".  A call that blocks is traced again on a second line, "SYSCALL[...](number) ...".
bool starts_a_call(std::string_view line) {
    if (!line.starts_with("SYSCALL[")) return false;
    std::size_t number_end = line.find(") ");
    return number_end != std::string_view::npos && line.substr(number_end + 2, 1) != ".";
}

// The system calls a run makes, as valgrind traces them.
long long system_calls(const std::filesystem::path &loop, long count, int length) {
    ProcessSpec launch;
    launch.program = "valgrind";
    launch.arguments = {"--tool=none", "--trace-syscalls=yes", loop.string(), std::to_string(count),
                        std::to_string(length)};
    launch.clean_environment = true;
    launch.discard_stdout = true;
    launch.timeout = std::chrono::seconds(120);
    launch.capture_limit = 256 * 1024 * 1024;  // a line for every call
    ProcessResult run = run_process(launch);
    if (!run.ending.succeeded())
        throw std::runtime_error("the check loop " + loop.string() + " failed: " + run.how_it_ended());
    long long calls = 0;
    std::string_view trace = run.err;
    for (std::size_t at = 0; at < trace.size();) {
        std::size_t end = std::min(trace.find('\n', at), trace.size());
        calls += starts_a_call(trace.substr(at, end - at));
        at = end + 1;
    }
    if (calls == 0) throw std::runtime_error("valgrind traced no system call of " + loop.string());
    return calls;
}

std::string instructions_text(double value) { return fixed(value, 1) + " instr"; }

}  // namespace

void measure_string_checks(Table &table, const CheckLoops &loops) {
    double ours_short = instructions_per_check(loops.ours, short_length);
    double ours_long = instructions_per_check(loops.ours, long_length);
    double foreign_short = instructions_per_check(loops.foreign, short_length);
    double foreign_long = instructions_per_check(loops.foreign, long_length);
    double calls = static_cast<double>(system_calls(loops.foreign, 2 * checks, short_length) -
                                       system_calls(loops.foreign, checks, short_length)) /
                   checks;
    table.section("string check: a string another libtext made, per check (callgrind; figure against goal)");
    table.add({"6 B: instructions", instructions_text(foreign_short),
               "ours " + instructions_text(ours_short) + " (" + fixed(foreign_short / ours_short, 1) + "x)",
               foreign_short, short_goal, true, ""});
    table.add({"6 B: system calls", fixed(calls, 2), "", calls, system_calls_goal, true, ""});
    double per_byte = foreign_long / long_length;
    table.add({"64 KiB: instructions per byte", fixed(per_byte, 3) + " instr/B",
               "ours " + instructions_text(ours_long) + " a check", per_byte, per_byte_goal, true, ""});
}

}  // namespace qel
