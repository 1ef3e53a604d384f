#include "string_check_cost.h"

#include <regex>
#include <stdexcept>
#include <string>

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

// The system calls a run makes, as valgrind traces them (a call that blocks is traced on
// a second line, which does not start a call).
long long system_calls(const std::filesystem::path &loop, long count, int length) {
    ProcessSpec launch;
    launch.program = "valgrind";
    launch.arguments = {"--tool=none", "--trace-syscalls=yes", loop.string(), std::to_string(count),
                        std::to_string(length)};
    launch.clean_environment = true;
    launch.discard_stdout = true;
    launch.timeout = std::chrono::seconds(120);
    ProcessResult run = run_process(launch);
    if (!run.exited || run.exit_status != 0)
        throw std::runtime_error("the check loop " + loop.string() + " failed: " + run.how_it_ended());
    static const std::regex call(R"(^SYSCALL\[\d+,\d+\]\(\d+\) [^.])");
    long long calls = 0;
    for (std::sregex_iterator at(run.err.begin(), run.err.end(), call, std::regex_constants::match_not_null),
         end;
         at != end; ++at)
        ++calls;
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
