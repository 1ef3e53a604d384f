#include "classify.h"

#include <signal.h>

#include "escape.h"

namespace qel {

namespace {

constexpr std::size_t shown_message_bytes = 120;

std::string first_line(const std::string &text) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.size() <= shown_message_bytes) return line;
    return line.substr(0, shown_message_bytes) + "...";
}

bool ended_normally(const ProcessResult &run) { return run.exited && run.exit_status == 0; }

}  // namespace

ProbeResult classify(const ProbeCase &probe, const ProcessResult &run,
                     const std::optional<std::string> &returned) {
    if (run.timed_out || run.stdout_exceeded || run.stderr_exceeded)
        return {Verdict::hung, run.how_it_ended()};
    if (returned && *returned == probe.right_answer && ended_normally(run))
        return {Verdict::clean, *returned + ", the right answer"};
    if (returned) {
        std::string after = ended_normally(run) ? "" : ", then " + run.how_it_ended();
        return {Verdict::accepted, *returned + after};
    }
    if (!run.exited && run.signal != SIGABRT) return {Verdict::crashed, run.how_it_ended()};
    if (ended_normally(run)) return {Verdict::accepted, "exit status 0 during the call"};
    if (!run.out.starts_with(probe.before))
        return {Verdict::lost_output, run.how_it_ended() + "; printed before, " + visible(probe.before) +
                                          ", but stdout holds " + visible(first_line(run.out))};
    std::string message = run.err.empty() ? run.out.substr(probe.before.size()) : run.err;
    if (message.empty()) return {Verdict::lost_output, run.how_it_ended() + " without a message"};
    return {Verdict::clean, run.how_it_ended() + ": " + first_line(message)};
}

}  // namespace qel
