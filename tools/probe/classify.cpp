/*
 * Turns one run into a verdict and a line of text saying why. A passed limit decides first;
 * otherwise the stage the record reached picks one of three functions, for a run that ended before
 * the call, after it came back, or during it. Each of these puts a crash ahead of the other
 * verdicts, then weighs the ending against the case's contract, answers and earlier output. The
 * order of the checks matters, since later ones rely on what earlier ones ruled out.
 */
#include "classify.h"

#include <signal.h>

#include <algorithm>
#include <optional>

#include "escape.h"

namespace qel {

namespace {

using Stage = CallRecord::Stage;

// Counts bytes before escaping, so the text shown can come out longer.
constexpr std::size_t shown_message_bytes = 120;

std::string first_line(const std::string &text) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.size() <= shown_message_bytes) return line;
    return line.substr(0, shown_message_bytes) + "...";
}

bool ended_normally(const ProcessResult &run) { return run.ending.succeeded(); }

// In a sanitized build, a memory error or undefined behaviour ends the run with a report
// and an exit status, not a signal: "SUMMARY: AddressSanitizer: SEGV on unknown address ...".
std::optional<std::string> sanitizer_summary(const std::string &err) {
    // Goes through every occurrence, since the case's own text may hold "SUMMARY: " too. One
    // counts only at the start of a line and with "Sanitizer" within the part first_line keeps;
    // testing at == 0 first keeps err[at - 1] in range.
    for (std::size_t at = err.find("SUMMARY: "); at != std::string::npos;
         at = err.find("SUMMARY: ", at + 1)) {
        std::string line = first_line(err.substr(at));
        if ((at == 0 || err[at - 1] == '\n') && line.find("Sanitizer") != std::string::npos) return line;
    }
    return std::nullopt;
}

// A crash, whenever it came: "killed by signal 11 (Segmentation fault)", or the
// sanitizer's summary.
std::optional<std::string> crash_of(const ProcessResult &run) {
    // An abort is not a crash by itself, but falls through to the search of stderr, so one that
    // follows a sanitizer's report still counts as a crash.
    if (run.ending.how == RunEnd::How::killed && run.ending.signal() != SIGABRT) return run.how_it_ended();
    return sanitizer_summary(run.err);
}

// What the run said on its way out: stderr, or else what stdout holds past the
// earlier output; its first line, escaped, since it is the runtime's bytes.
std::string message_of(const ProbeCase &probe, const CallRecord &call) {
    if (!call.err.empty()) return visible_inline(first_line(call.err));
    // With "ab" printed before and "abfailed" on stdout, the message is "failed". If stdout holds
    // the earlier output and nothing more, the message is empty, which ended_in_the_call relies
    // on.
    if (call.out.starts_with(probe.before))
        return visible_inline(first_line(call.out.substr(probe.before.size())));
    return visible_inline(first_line(call.out));
}

std::string with_message(const std::string &ending, const std::string &message) {
    return message.empty() ? ending : ending + ": " + message;
}

std::string right_answers_of(const ProbeCase &probe) {
    std::string text;
    for (const std::string &answer : probe.answers) text += (text.empty() ? "" : " or ") + answer;
    return text;
}

// The run ended before the call was made.
ProbeResult ended_before_the_call(const ProbeCase &probe, const CallRecord &call, const ProcessResult &run) {
    std::string when = call.stage == Stage::loading ? " at load, before main" : " before the call";
    std::string ending = with_message(run.how_it_ended() + when, message_of(probe, call));
    if (auto crash = crash_of(run)) return {Verdict::crashed, *crash + when};
    return {Verdict::wrong, ending};
}

ProbeResult came_back(const ProbeCase &probe, const CallRecord &call, const ProcessResult &run) {
    // Stays empty only when the run succeeded after the call, so below it serves both as text and
    // as the test for a good ending.
    std::string after = ended_normally(run) ? "" : ", then " + run.how_it_ended();
    if (auto crash = crash_of(run)) return {Verdict::crashed, call.returned + ", then " + *crash};
    bool right = std::find(probe.answers.begin(), probe.answers.end(), call.returned) != probe.answers.end();
    // Comes before the answers are weighed: where the run must end, no returned value can be
    // right.
    if (probe.contract == Contract::ends_run)
        return {Verdict::wrong, call.returned + "; it must end the run"};
    if (right && after.empty()) return {Verdict::clean, call.returned + ", the right answer"};
    if (right) return {Verdict::wrong, call.returned + ", the right answer" + after};
    // Outside the contract a value not among the answers is accepted even if the run then ended
    // badly; a right answer followed by a bad ending was already wrong above.
    if (probe.contract == Contract::outside) return {Verdict::accepted, call.returned + after};
    return {Verdict::wrong, call.returned + after + "; right: " + right_answers_of(probe)};
}

ProbeResult ended_in_the_call(const ProbeCase &probe, const CallRecord &call, const ProcessResult &run) {
    if (auto crash = crash_of(run)) return {Verdict::crashed, *crash};
    if (ended_normally(run)) {
        // Status 0 hides the failure from whoever started the run, so it is never clean here, and
        // only a call outside the contract may end that way.
        return {probe.contract == Contract::outside ? Verdict::accepted : Verdict::wrong,
                "exit status 0 during the call"};
    }
    if (probe.contract == Contract::within)
        return {Verdict::wrong,
                with_message(run.how_it_ended() + " during the call", message_of(probe, call)) +
                    "; right: " + right_answers_of(probe)};
    // From here the run failed in a call that was allowed to fail. Earlier output is checked
    // before the message, so a run that lost it is not clean however well it explains itself.
    if (!call.out.starts_with(probe.before))
        return {Verdict::lost_output, run.how_it_ended() + "; printed before, " + visible(probe.before) +
                                          ", but stdout holds " + visible(first_line(call.out))};
    std::string message = message_of(probe, call);
    if (message.empty()) return {Verdict::lost_output, run.how_it_ended() + " without a message"};
    return {Verdict::clean, run.how_it_ended() + ": " + message};
}

}  // namespace

ProbeResult classify(const ProbeCase &probe, const CallRecord &call, const ProcessResult &run) {
    // Has to precede the stages: a run past its limit may have any of them, and how it was ended
    // must not be read as a crash or a failure of the call.
    if (run.ending.passed_a_limit()) return {Verdict::hung, run.how_it_ended()};
    switch (call.stage) {
        case Stage::loading:
        case Stage::starting: return ended_before_the_call(probe, call, run);
        case Stage::returned: return came_back(probe, call, run);
        case Stage::calling: break;
    }
    return ended_in_the_call(probe, call, run);
}

}  // namespace qel
