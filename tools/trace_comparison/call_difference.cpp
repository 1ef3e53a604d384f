/*
 * Each trace is split into lines, and each line into the call's text, its answer and how it ended.
 * The two lists are then walked in step until compare finds a pair that disagrees; its empty
 * string means agreement and lets the walk go on. Lengths are looked at only once the shared part
 * agrees, so an earlier difference is reported before a missing or surplus call.
 */
#include "call_difference.h"

namespace qel {

namespace {

// Where the call's text ends: after the parenthesis that closes its arguments, strings
// (with their escapes) read whole.
std::size_t call_end(std::string_view line) {
    std::size_t open = line.find('(');
    if (open == std::string_view::npos) return line.size();
    int depth = 0;
    bool in_string = false;
    for (std::size_t at = open; at < line.size(); ++at) {
        char c = line[at];
        if (in_string) {
            // The escaped byte is skipped, so \" does not close the string: in f("a\")") the first
            // ) is text and the call ends after the second.
            if (c == '\\')
                ++at;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) return at + 1;
    }
    return line.size();
}

TracedCall call_of(std::string_view line, bool complete) {
    TracedCall traced;
    std::size_t end = call_end(line);
    traced.call = std::string(line.substr(0, end));
    std::string_view rest = line.substr(end);
    // Tested first, because a line cut at " = -1" may have been about to say -12: no answer is
    // taken from it. A whole line with neither mark keeps the default, returned with an empty
    // answer.
    if (!complete) {
        traced.ending = TracedCall::Ending::cut;
    } else if (rest.starts_with(" -> ")) {
        traced.ending = TracedCall::Ending::ended;
    } else if (rest.starts_with(" = ")) {
        traced.answer = std::string(rest.substr(3));
    }
    return traced;
}

// A cut line counts as an end too, so an ended and a cut call with the same text agree.
bool ends_run(const TracedCall &call) { return call.ending != TracedCall::Ending::returned; }

std::string returned_text(const TracedCall &call) {
    return call.answer.empty() ? std::string("returned") : "returned " + call.answer;
}

std::string compare(const TracedCall &expected, const TracedCall &actual) {
    if (expected.call != actual.call) return actual.call + ", expected " + expected.call;
    if (ends_run(expected) && !ends_run(actual))
        return actual.call + " " + returned_text(actual) + "; it must end the run";
    if (!ends_run(expected) && ends_run(actual))
        return actual.call + " ended the run, expected it to " +
               (expected.answer.empty() ? std::string("return") : "return " + expected.answer);
    if (!ends_run(expected) && expected.answer != actual.answer)
        return actual.call + " " + returned_text(actual) + ", expected " + expected.answer;
    return {};
}

}  // namespace

std::vector<TracedCall> traced_calls(std::string_view trace) {
    std::vector<TracedCall> calls;
    while (!trace.empty()) {
        std::size_t end = trace.find('\n');
        bool complete = end != std::string_view::npos;
        std::string_view line = trace.substr(0, complete ? end : trace.size());
        trace.remove_prefix(complete ? end + 1 : trace.size());
        if (line.empty() || line.starts_with("[pid ")) continue;
        calls.push_back(call_of(line, complete));
    }
    return calls;
}

std::optional<CallDifference> first_call_difference(std::string_view expected, std::string_view actual) {
    std::vector<TracedCall> want = traced_calls(expected), got = traced_calls(actual);
    std::size_t common = std::min(want.size(), got.size());
    for (std::size_t i = 0; i < common; ++i) {
        std::string text = compare(want[i], got[i]);
        if (!text.empty()) return CallDifference{i, text};
    }
    // Here common is the index of the first call that only one trace has: with 3 calls expected
    // and 2 made, index 2 is reported, named as due after the call at index 1.
    if (want.size() > got.size()) {
        std::string after = common == 0 ? std::string("before any call") : "after " + got[common - 1].call;
        return CallDifference{common, "the run ended " + after + ", expected " + want[common].call + " next"};
    }
    if (got.size() > want.size())
        return CallDifference{common, got[common].call + " after the run should have ended"};
    return std::nullopt;
}

}  // namespace qel
