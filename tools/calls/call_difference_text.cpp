/*
 * Turns a call difference into one sentence that tells what the run did and, for most kinds, what
 * was expected instead. difference_words picks the sentence by kind and relies on the optional
 * calls which that kind fills in. The full and the brief text share it; the brief one first cuts
 * arguments and answers in a copy. The calls behind a changed string stay uncut, because only
 * their operations and ordinals are printed.
 */
#include "call_difference_text.h"

namespace qel {

namespace {

using Kind = CallDifference::Kind;

// Cut after `longest` bytes; a string the tracer cut keeps its length: "abc... (255 bytes)".
std::string cut(const std::string &shown, std::size_t longest) {
    if (shown.size() <= longest) return shown;
    std::string text = shown.substr(0, longest) + "...";
    // With longest 4, "abcdefgh"... (255 bytes) becomes "abc... (255 bytes): the offset of 3 skips
    // the dots already added and keeps the space. The result may thus be longer than `longest`.
    auto length = shown.rfind("... (");
    if (length != std::string::npos && shown.ends_with(" bytes)")) text += shown.substr(length + 3);
    return text;
}

// Works on its own copy, so the caller's call keeps its full text. An absent answer stays absent
// and still reads as "nothing".
TraceCall shortened(TraceCall call, std::size_t longest) {
    for (auto &argument : call.arguments) argument = cut(argument, longest);
    if (call.answer) call.answer = cut(*call.answer, longest);
    return call;
}

std::optional<TraceCall> shortened(const std::optional<TraceCall> &call, std::size_t longest) {
    if (!call) return std::nullopt;
    return shortened(*call, longest);
}

std::string answer_words(const std::optional<std::string> &answer) { return answer ? *answer : "nothing"; }

std::string how_it_ended(const TraceCall &call) {
    switch (call.ending) {
        case CallEnding::exited: return "through exit";
        case CallEnding::signalled: return "by signal " + call.signal;
        case CallEnding::unfinished: return "without returning";
        case CallEnding::returned: break;
    }
    return "";
}

// "the second line" for readline's lines; otherwise what the call returned.
std::string what_it_returned(const TraceCall &call, std::size_t ordinal) {
    if (call.operation == "readline") return "the " + ordinal_word(ordinal) + " line";
    return "what the " + ordinal_word(ordinal) + " " + call.operation + "() returned";
}

// Without a call that returned the new contents, the sentence can say only that the string
// changed, not where its contents came from.
std::string changed_words(const ChangedString &changed) {
    std::string text = "the string the " + ordinal_word(changed.made_by_ordinal) + " " +
                       changed.made_by.operation + "() returned ";
    if (!changed.now_from) return text + "has changed since";
    return text + "now holds " + what_it_returned(*changed.now_from, changed.now_from_ordinal);
}

// The optionals are dereferenced unchecked: a missing call needs `expected`, an extra, returned or
// ended one needs `actual`, and the call and answer kinds need both.
std::string difference_words(const CallDifference &difference) {
    const auto &expected = difference.expected;
    const auto &actual = difference.actual;
    switch (difference.kind) {
        case Kind::call: {
            std::string text = actual->call_text() + ", expected " + expected->call_text();
            if (difference.changed) text += ": " + changed_words(*difference.changed);
            return text;
        }
        case Kind::answer:
            return actual->call_text() + " returned " + answer_words(actual->answer) + ", expected " +
                   answer_words(expected->answer);
        case Kind::returned: {
            // The space belongs to the answer, so a call without one reads "returned; it must end
            // the run" and one with 3 reads "returned 3; it must end the run".
            std::string answer = actual->answer ? " " + *actual->answer : "";
            return actual->call_text() + " returned" + answer + "; it must end the run";
        }
        case Kind::ended:
            return actual->call_text() + " ended the run " + how_it_ended(*actual) + "; it must return";
        case Kind::missing:
            if (!difference.previous)
                return "the run made no call; expected " + expected->call_text() + " first";
            return "the run made no call after " + difference.previous->call_text() + "; expected " +
                   expected->call_text() + " next";
        case Kind::extra: return actual->call_text() + " after the last call expected";
    }
    return "";
}

}  // namespace

std::string ordinal_word(std::size_t ordinal) {
    static const char *const words[] = {"first", "second",  "third",  "fourth", "fifth",
                                        "sixth", "seventh", "eighth", "ninth",  "tenth"};
    // The lower bound keeps 0 from indexing before the array; it comes out as "0th".
    if (ordinal >= 1 && ordinal <= 10) return words[ordinal - 1];
    const char *suffix = "th";
    // Numbers ending in 11 to 13 keep "th": 112 leaves 12 and gives "112th", while 122 leaves 22
    // and gives "122nd".
    if (ordinal % 100 < 11 || ordinal % 100 > 13) {
        if (ordinal % 10 == 1) suffix = "st";
        if (ordinal % 10 == 2) suffix = "nd";
        if (ordinal % 10 == 3) suffix = "rd";
    }
    return std::to_string(ordinal) + suffix;
}

std::string call_difference_text(const CallDifference &difference) { return difference_words(difference); }

// The limit applies to each argument and answer separately, so the whole sentence can still be
// much longer.
std::string call_difference_brief(const CallDifference &difference, std::size_t longest) {
    CallDifference short_one = difference;
    short_one.expected = shortened(difference.expected, longest);
    short_one.actual = shortened(difference.actual, longest);
    short_one.previous = shortened(difference.previous, longest);
    return difference_words(short_one);
}

}  // namespace qel
