#include "classify.h"

#include <signal.h>

#include <optional>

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

// In a sanitized build, a memory error or undefined behaviour ends the run with a report
// and an exit status, not a signal: "SUMMARY: AddressSanitizer: SEGV on unknown address ...".
std::optional<std::string> sanitizer_summary(const std::string &err) {
    for (std::size_t at = err.find("SUMMARY: "); at != std::string::npos;
         at = err.find("SUMMARY: ", at + 1)) {
        std::string line = first_line(err.substr(at));
        if ((at == 0 || err[at - 1] == '\n') && line.find("Sanitizer") != std::string::npos) return line;
    }
    return std::nullopt;
}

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
    if (auto summary = sanitizer_summary(run.err)) return {Verdict::crashed, *summary};
    if (ended_normally(run)) return {Verdict::accepted, "exit status 0 during the call"};
    if (!run.out.starts_with(probe.before))
        return {Verdict::lost_output, run.how_it_ended() + "; printed before, " + visible(probe.before) +
                                          ", but stdout holds " + visible(first_line(run.out))};
    std::string message = run.err.empty() ? run.out.substr(probe.before.size()) : run.err;
    if (message.empty()) return {Verdict::lost_output, run.how_it_ended() + " without a message"};
    return {Verdict::clean, run.how_it_ended() + ": " + first_line(message)};
}

}  // namespace qel
