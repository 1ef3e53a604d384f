#include "forms.h"

#include <charconv>

namespace qel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// The bytes of a string the tracer wrote in C escapes, from the opening quote; the rest
// of the text after the closing quote is left in `text`.  None when it cannot be read.
std::optional<std::string> quoted_string(std::string_view &text) {
    if (!text.starts_with('"')) return std::nullopt;
    std::string bytes;
    for (std::size_t at = 1; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') {
            text.remove_prefix(at + 1);
            return bytes;
        }
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (++at == text.size()) return std::nullopt;
        switch (text[at]) {
            case 'n': bytes += '\n'; break;
            case 'r': bytes += '\r'; break;
            case 't': bytes += '\t'; break;
            case 'x': {
                unsigned value = 0;
                auto digits = text.substr(at + 1, 2);
                auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
                if (digits.size() != 2 || parsed.ptr != digits.data() + 2) return std::nullopt;
                bytes += static_cast<char>(value);
                at += 2;
                break;
            }
            default: bytes += text[at]; break;  // \\ and \"
        }
    }
    return std::nullopt;
}

// The string argument of `name("...")` and nothing after it but how the call ended.
std::optional<std::string> string_argument(std::string_view call, std::string_view name) {
    call.remove_prefix(name.size() + 1);
    auto bytes = quoted_string(call);
    if (!bytes || !call.starts_with(')')) return std::nullopt;  // "... (N bytes)": cut short
    return bytes;
}

std::optional<int> int_argument(std::string_view call) {
    call.remove_prefix(std::string_view("printint(").size());
    int value = 0;
    auto parsed = std::from_chars(call.data(), call.data() + call.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr == call.data() + call.size() || *parsed.ptr != ')')
        return std::nullopt;
    return value;
}

// Adds the output of one traced call; false when the call's output cannot be known.
bool add_call(std::string_view call, std::vector<Segment> &segments) {
    using Kind = Segment::Kind;
    if (call.starts_with("printint(")) {
        auto value = int_argument(call);
        if (!value) return false;
        segments.push_back({Kind::integer, "", *value});
    } else if (call.starts_with("print(") || call.starts_with("println(")) {
        bool line = call.starts_with("println(");
        auto text = string_argument(call, line ? "println" : "print");
        if (!text) return false;
        segments.push_back({Kind::text, *text, 0});
        if (line) segments.push_back({Kind::line_end, "", 0});
    }
    return true;
}

// A depth-first search for the forms: each form is chosen where it is first needed,
// among the few texts the output allows there, and must then hold for the rest.
class FormSearch {
  public:
    FormSearch(const std::vector<Segment> &segments, std::string_view output, bool prefix_only)
        : segments_(segments), output_(output), prefix_only_(prefix_only) {}

    FormMatch run() {
        from(0, 0, {});
        return match_;
    }

  private:
    struct Choice {
        OutputForms forms;
        bool int_known = false;
        bool line_end_known = false;
    };

    bool from(std::size_t index, std::size_t at, Choice choice);
    bool fixed(std::string_view text, std::size_t &at, const Choice &choice);
    bool first_line_end(std::size_t index, std::size_t at, const Choice &choice);
    bool first_int(std::size_t index, std::size_t at, const Choice &choice);
    bool fail(std::size_t at, const Choice &choice) {
        if (at >= match_.furthest) {
            match_.furthest = at;
            match_.partial = choice.forms;
        }
        return false;
    }
    std::size_t run_length(std::size_t at, bool (*in_run)(char)) const {
        std::size_t end = at;
        while (end < output_.size() && in_run(output_[end])) ++end;
        return end - at;
    }

    const std::vector<Segment> &segments_;
    std::string_view output_;
    bool prefix_only_;
    FormMatch match_;
};

bool FormSearch::fixed(std::string_view text, std::size_t &at, const Choice &choice) {
    std::string_view rest = output_.substr(at);
    std::size_t same = 0;
    while (same < text.size() && same < rest.size() && text[same] == rest[same]) ++same;
    if (same < text.size()) return fail(at + same, choice);
    at += text.size();
    return true;
}

bool FormSearch::from(std::size_t index, std::size_t at, Choice choice) {
    using Kind = Segment::Kind;
    for (; index < segments_.size(); ++index) {
        const Segment &segment = segments_[index];
        if (segment.kind == Kind::line_end && !choice.line_end_known)
            return first_line_end(index, at, choice);
        if (segment.kind == Kind::integer && !choice.int_known) return first_int(index, at, choice);
        std::string text = segment.kind == Kind::text       ? segment.text
                           : segment.kind == Kind::line_end ? choice.forms.line_end
                                                            : choice.forms.int_text(segment.value);
        if (!fixed(text, at, choice)) return false;
    }
    if (!prefix_only_ && at != output_.size()) return fail(at, choice);
    match_.matched = true;
    match_.forms = choice.forms;
    match_.length = at;
    return true;
}

bool FormSearch::first_line_end(std::size_t index, std::size_t at, const Choice &choice) {
    std::size_t longest = run_length(at, is_line_end);
    if (longest == 0) return fail(at, choice);
    for (std::size_t length = 1; length <= longest; ++length) {
        Choice next = choice;
        next.forms.line_end = output_.substr(at, length);
        next.line_end_known = true;
        if (from(index + 1, at + length, next)) return true;
    }
    return false;
}

// The prefix ends where the int's text starts: at its first digit, or at the minus sign
// just before it.  The suffix may be any run of bytes that are neither digits nor line ends.
bool FormSearch::first_int(std::size_t index, std::size_t at, const Choice &choice) {
    int value = segments_[index].value;
    std::size_t digit = at + run_length(at, [](char c) { return !is_digit(c) && !is_line_end(c); });
    if (digit == output_.size() || !is_digit(output_[digit])) return fail(digit, choice);
    std::size_t start = value < 0 && digit > at ? digit - 1 : digit;  // the minus sign, checked below
    Choice next = choice;
    next.forms.int_prefix = output_.substr(at, start - at);
    std::size_t after = start;
    if (!fixed(std::to_string(value), after, next)) return false;
    std::size_t longest = run_length(after, [](char c) { return !is_digit(c) && !is_line_end(c); });
    next.int_known = true;
    for (std::size_t length = 0; length <= longest; ++length) {
        next.forms.int_suffix = output_.substr(after, length);
        if (from(index + 1, after + length, next)) return true;
    }
    return false;
}

}  // namespace

std::string OutputForms::int_text(int value) const { return int_prefix + std::to_string(value) + int_suffix; }

std::optional<std::vector<Segment>> console_output_of(std::string_view trace) {
    std::vector<Segment> segments;
    while (!trace.empty()) {
        std::size_t end = trace.find('\n');
        if (!add_call(trace.substr(0, end), segments)) return std::nullopt;
        trace.remove_prefix(end == std::string_view::npos ? trace.size() : end + 1);
    }
    return segments;
}

bool has_open_forms(const std::vector<Segment> &segments) {
    for (const auto &segment : segments) {
        if (segment.kind != Segment::Kind::text) return true;
    }
    return false;
}

std::string render(const std::vector<Segment> &segments, const OutputForms &forms) {
    std::string text;
    for (const auto &segment : segments) {
        switch (segment.kind) {
            case Segment::Kind::text: text += segment.text; break;
            case Segment::Kind::integer: text += forms.int_text(segment.value); break;
            case Segment::Kind::line_end: text += forms.line_end; break;
        }
    }
    return text;
}

FormMatch learn_forms(const std::vector<Segment> &segments, std::string_view output, bool prefix_only) {
    return FormSearch(segments, output, prefix_only).run();
}

std::vector<Form> forms_not_ours(const OutputForms &forms) {
    const OutputForms ours;
    std::vector<Form> differing;
    if (forms.int_prefix != ours.int_prefix || forms.int_suffix != ours.int_suffix)
        differing.push_back(Form::integer);
    if (forms.line_end != ours.line_end) differing.push_back(Form::line_end);
    return differing;
}

}  // namespace qel
