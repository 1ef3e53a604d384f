/*
 * Walks two traces side by side by position and stops at the first index where they disagree,
 * without trying to realign them afterwards. A trace that runs out is settled first, and otherwise
 * kind_of judges the pair. When the calls' text differs, changed_string looks back through both
 * traces for the calls that returned the strings concerned. The result holds copies, so it can
 * outlive the traces.
 */
#include "call_comparison.h"

namespace qel {

namespace {

using Kind = CallDifference::Kind;

// How many calls of the operation of calls[index] come up to it, itself included.
std::size_t ordinal_of(const std::vector<TraceCall> &calls, std::size_t index) {
    std::size_t count = 0;
    for (std::size_t i = 0; i <= index; ++i) count += calls[i].operation == calls[index].operation;
    return count;
}

// The last call before `before`, other than `other`, that returned `answer`.
std::optional<std::size_t> last_returning(const std::vector<TraceCall> &calls, std::size_t before,
                                          const std::string &answer, std::optional<std::size_t> other = {}) {
    // The test comes before the decrement, so the scan starts at before - 1 and a `before` of 0
    // finds nothing. A call without an answer never matches.
    for (std::size_t i = before; i-- > 0;) {
        if (i != other && calls[i].answer == answer) return i;
    }
    return std::nullopt;
}

// Where a string argument that an earlier call returned differs: that string changed.
std::optional<ChangedString> changed_string(const std::vector<TraceCall> &expected,
                                            const std::vector<TraceCall> &actual, std::size_t index) {
    const TraceCall &wanted = expected[index], &seen = actual[index];
    if (wanted.operation != seen.operation || wanted.arguments.size() != seen.arguments.size())
        return std::nullopt;
    for (std::size_t p = 0; p < wanted.arguments.size(); ++p) {
        const std::string &argument = wanted.arguments[p];
        if (argument == seen.arguments[p] || !argument.starts_with('"')) continue;
        auto made = last_returning(expected, index, argument);
        if (!made) continue;
        ChangedString changed{expected[*made], ordinal_of(expected, *made), std::nullopt, 0};
        // With readline() = "one", readline() = "two", then print("two") where print("one") was
        // expected, made is 0 and now is 1, giving ordinals 1 and 2.
        if (auto now = last_returning(actual, index, seen.arguments[p], made)) {
            changed.now_from = actual[*now];
            changed.now_from_ordinal = ordinal_of(actual, *now);
        }
        return changed;
    }
    return std::nullopt;
}

// The order matters: later checks assume the same call, and answers are compared only when both
// calls returned. Two calls that both ended the run agree, however each ended.
std::optional<Kind> kind_of(const TraceCall &wanted, const TraceCall &seen) {
    if (wanted.call_text() != seen.call_text()) return Kind::call;
    if (wanted.ended_run() && !seen.ended_run()) return Kind::returned;
    if (!wanted.ended_run() && seen.ended_run()) return Kind::ended;
    if (!wanted.ended_run() && wanted.answer != seen.answer) return Kind::answer;
    return std::nullopt;
}

}  // namespace

std::optional<CallDifference> first_call_difference(const std::vector<TraceCall> &expected,
                                                    const std::vector<TraceCall> &actual) {
    for (std::size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
        CallDifference difference;
        difference.index = i;
        if (i < expected.size()) difference.expected = expected[i];
        if (i < actual.size()) difference.actual = actual[i];
        // The loop condition guarantees an expected call here, since at least one trace still
        // reaches i.
        if (i >= actual.size()) {
            difference.kind = Kind::missing;
            if (i > 0) difference.previous = actual[i - 1];
            return difference;
        }
        if (i >= expected.size()) {
            difference.kind = Kind::extra;
            return difference;
        }
        auto kind = kind_of(expected[i], actual[i]);
        if (!kind) continue;
        difference.kind = *kind;
        if (*kind == Kind::call) difference.changed = changed_string(expected, actual, i);
        return difference;
    }
    return std::nullopt;
}

}  // namespace qel
