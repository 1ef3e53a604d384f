/*
 * Splits a trace into lines and each line into a process mark, an operation, arguments and an
 * answer or ending. The first opening parenthesis and its match bound the arguments, and what
 * follows them decides how the call ended. Matching and splitting each run their own
 * ArgumentScanner, so punctuation inside quotes does not count. call_text puts the parts before
 * the answer together again.
 */
#include "trace_calls.h"

namespace qel {

namespace {

constexpr std::string_view answer_mark = " = ";
constexpr std::string_view ending_mark = " -> ";
constexpr std::string_view signal_word = "signal ";

// Walks a call's argument text, telling what lies inside quotes (strings, chars, with
// their escapes) from the commas and parentheses that shape the call.
class ArgumentScanner {
  public:
    // Whether the byte at `at` stands outside every quoted text; call for each byte in turn.
    bool outside_quotes(std::string_view text, std::size_t at) {
        // State carries over between bytes, so skipping or repeating one would misjudge the rest.
        // The quotes themselves count as inside, an escaped quote does not close the text, and an
        // apostrophe within a double-quoted string is plain text.
        char c = text[at];
        if (quote_ != '\0') {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == quote_) {
                quote_ = '\0';
            }
            return false;
        }
        if (c == '"' || c == '\'') {
            quote_ = c;
            return false;
        }
        return true;
    }

  private:
    char quote_ = '\0';
    bool escaped_ = false;
};

// The offset of the parenthesis that closes the one at `open`, or npos.
std::size_t closing_parenthesis(std::string_view line, std::size_t open) {
    ArgumentScanner scanner;
    int depth = 0;
    // Starting on the opening parenthesis brings depth to 1 first; in f(g(1), 2) it then runs 2,
    // 1, 0 and stops at the last one. A quote left open hides the rest, giving npos.
    for (std::size_t at = open; at < line.size(); ++at) {
        if (!scanner.outside_quotes(line, at)) continue;
        if (line[at] == '(') ++depth;
        if (line[at] == ')' && --depth == 0) return at;
    }
    return std::string_view::npos;
}

std::vector<std::string> arguments_of(std::string_view text) {
    std::vector<std::string> arguments;
    // Without this, the append after the loop would give readline() one empty argument.
    if (text.empty()) return arguments;
    ArgumentScanner scanner;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!scanner.outside_quotes(text, at)) continue;
        if (text[at] == '(') ++depth;
        if (text[at] == ')') --depth;
        // 1, (2, 3), "a, b" splits into three arguments, because the other commas lie at depth 1
        // or inside quotes.
        if (text[at] == ',' && depth == 0 && text.substr(at, 2) == ", ") {
            arguments.emplace_back(text.substr(start, at - start));
            start = at + 2;
        }
    }
    arguments.emplace_back(text.substr(start));
    return arguments;
}

// Removes the mark from the caller's line but keeps its trailing space, so call_text can simply
// prepend it. An incomplete mark leaves the line untouched.
std::string process_mark_of(std::string_view &line) {
    if (!line.starts_with("[pid ")) return "";
    auto end = line.find("] ");
    if (end == std::string_view::npos) return "";
    std::string mark(line.substr(0, end + 2));
    line.remove_prefix(end + 2);
    return mark;
}

// What follows the call's closing parenthesis: its answer or how the run ended in it.
void read_tail(std::string_view tail, bool line_ended, TraceCall &call) {
    // The tail is tried before the line end, so a last line with an answer but no newline still
    // counts as returned. With an empty tail, the newline alone separates returned from
    // unfinished.
    if (tail.starts_with(answer_mark)) {
        call.answer = std::string(tail.substr(answer_mark.size()));
    } else if (tail == std::string(ending_mark) + "exit") {
        call.ending = CallEnding::exited;
    } else if (tail.starts_with(std::string(ending_mark).append(signal_word))) {
        call.ending = CallEnding::signalled;
        call.signal = tail.substr(ending_mark.size() + signal_word.size());
    } else if (!line_ended) {
        call.ending = CallEnding::unfinished;
    }
}

TraceCall call_of(std::string_view line, bool line_ended) {
    TraceCall call;
    call.process = process_mark_of(line);
    auto open = line.find('(');
    auto close = open == std::string_view::npos ? open : closing_parenthesis(line, open);
    if (close == std::string_view::npos) {
        // Any process mark is already off the line and stays in `process`. The ending remains
        // `returned`, even when the line has no newline.
        call.operation = line;
        call.shaped = false;
        return call;
    }
    call.operation = line.substr(0, open);
    call.arguments = arguments_of(line.substr(open + 1, close - open - 1));
    read_tail(line.substr(close + 1), line_ended, call);
    return call;
}

}  // namespace

std::string TraceCall::call_text() const {
    if (!shaped) return process + operation;
    std::string text = process + operation + "(";
    const char *separator = "";
    for (const auto &argument : arguments) {
        text.append(separator).append(argument);
        separator = ", ";
    }
    return text + ")";
}

std::vector<TraceCall> calls_of(std::string_view trace) {
    std::vector<TraceCall> calls;
    while (!trace.empty()) {
        auto end = trace.find('\n');
        bool line_ended = end != std::string_view::npos;
        calls.push_back(call_of(trace.substr(0, end), line_ended));
        // For an unended last line, end + 1 would wrap to 0 and the loop would never finish. A
        // final newline adds no call, but a blank line becomes an unshaped one with an empty
        // operation.
        trace.remove_prefix(line_ended ? end + 1 : trace.size());
    }
    return calls;
}

}  // namespace qel
