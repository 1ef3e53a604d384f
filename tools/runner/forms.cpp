#include "forms.h"

#include <charconv>

#include "interruption.h"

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

bool is_run_byte(char c) { return !is_digit(c) && !is_line_end(c); }

// A form's text where it was learnt, in the output: the search copies no text.
struct Span {
    std::size_t at = 0;
    std::size_t size = 0;
};

// How printint writes the sign.  The first int learnt may leave it open: a negative one
// says nothing of a plus sign, and a '+' before a non-negative one is a plus sign or the
// end of a fixed prefix until a negative int shows which.
enum class Sign { open, minus_only, plus, plus_or_prefix };

// The forms chosen so far.
struct Choice {
    Span int_prefix;
    Span int_suffix;
    Span line_end;
    Sign sign = Sign::open;
    bool int_known = false;
    bool line_end_known = false;
};

// How far a failed choice explained the output: the segments it matched whole, then
// the bytes.  A choice that swallows the text of the segments after it into a form
// explains bytes but no further segment, so it never stands for the expected text.
struct Progress {
    std::size_t segments = 0;
    std::size_t bytes = 0;
    auto operator<=>(const Progress &) const = default;
};

// A depth-first search for the forms: each form is chosen where it is first needed,
// among the texts the output allows there, and must then hold for the rest.  No
// choice copies text, and a choice that cannot hold fails within the bytes the segments
// after it need, so the work stays linear in the output.
class FormSearch {
  public:
    FormSearch(const std::vector<Segment> &segments, std::string_view output, bool prefix_only)
        : segments_(segments), output_(output), prefix_only_(prefix_only) {}

    FormMatch run() {
        Choice found;
        bool matched = from(0, 0, {}, found);
        FormMatch match;
        match.matched = matched;
        match.steps = steps_;
        if (matched) {
            match.forms = forms_of(found);
            match.length = length_;
        } else {
            match.furthest = best_.bytes;
            match.partial = forms_of(best_choice_);
        }
        return match;
    }

  private:
    bool from(std::size_t index, std::size_t at, Choice choice, Choice &found);
    bool first_line_end(std::size_t index, std::size_t at, const Choice &choice, Choice &found);
    bool first_int(std::size_t index, std::size_t at, const Choice &choice, Choice &found);
    bool matches(const Segment &segment, std::size_t index, std::size_t &at, Choice &choice);
    bool same(std::string_view text, std::size_t index, std::size_t &at, const Choice &choice);
    bool same_span(Span span, std::size_t index, std::size_t &at, const Choice &choice) {
        return same(output_.substr(span.at, span.size), index, at, choice);
    }
    void settle_sign(int value, std::size_t at, Choice &choice) const;
    std::size_t line_end_candidates(std::size_t index, std::size_t longest, std::size_t &first) const;
    bool fail(std::size_t index, std::size_t at, const Choice &choice) {
        Progress reached{index, at};
        if (!failed_ || best_ < reached) {
            failed_ = true;
            best_ = reached;
            best_choice_ = choice;
        }
        return false;
    }
    std::size_t run_length(std::size_t at, bool (*in_run)(char)) {
        std::size_t end = at;
        while (end < output_.size() && in_run(output_[end])) ++end;
        count(end - at);
        return end - at;
    }
    void count(std::size_t work) {
        steps_ += work + 1;
        if (steps_ >= next_interruption_check_) {
            throw_if_interrupted();
            next_interruption_check_ = steps_ + interruption_check_interval;
        }
    }
    OutputForms forms_of(const Choice &choice) const;

    static constexpr std::size_t interruption_check_interval = std::size_t{1} << 20;

    const std::vector<Segment> &segments_;
    std::string_view output_;
    bool prefix_only_;
    std::size_t length_ = 0;
    std::size_t steps_ = 0;
    std::size_t next_interruption_check_ = interruption_check_interval;
    bool failed_ = false;
    Progress best_;
    Choice best_choice_;
};

bool FormSearch::same(std::string_view text, std::size_t index, std::size_t &at, const Choice &choice) {
    std::string_view rest = output_.substr(at);
    std::size_t same = 0;
    while (same < text.size() && same < rest.size() && text[same] == rest[same]) ++same;
    count(same);
    if (same < text.size()) return fail(index, at + same, choice);
    at += text.size();
    return true;
}

// A sign the first int left open is settled by the first int that shows it.
void FormSearch::settle_sign(int value, std::size_t at, Choice &choice) const {
    std::size_t sign_at = at + choice.int_prefix.size;
    bool plus_there = sign_at < output_.size() && output_[sign_at] == '+';
    if (choice.sign == Sign::open && value >= 0) choice.sign = plus_there ? Sign::plus : Sign::minus_only;
    if (choice.sign == Sign::plus_or_prefix && value < 0 && plus_there) {
        choice.int_prefix.size += 1;  // the '+' belongs to the prefix, "+-5"
        choice.sign = Sign::minus_only;
    } else if (choice.sign == Sign::plus_or_prefix && value < 0) {
        choice.sign = Sign::plus;
    }
}

bool FormSearch::matches(const Segment &segment, std::size_t index, std::size_t &at, Choice &choice) {
    using Kind = Segment::Kind;
    if (segment.kind == Kind::text) return same(segment.text, index, at, choice);
    if (segment.kind == Kind::line_end) return same_span(choice.line_end, index, at, choice);
    settle_sign(segment.value, at, choice);
    bool plus = segment.value >= 0 && (choice.sign == Sign::plus || choice.sign == Sign::plus_or_prefix);
    return same_span(choice.int_prefix, index, at, choice) && same(plus ? "+" : "", index, at, choice) &&
           same(std::to_string(segment.value), index, at, choice) &&
           same_span(choice.int_suffix, index, at, choice);
}

bool FormSearch::from(std::size_t index, std::size_t at, Choice choice, Choice &found) {
    using Kind = Segment::Kind;
    for (; index < segments_.size(); ++index) {
        const Segment &segment = segments_[index];
        if (segment.kind == Kind::line_end && !choice.line_end_known)
            return first_line_end(index, at, choice, found);
        if (segment.kind == Kind::integer && !choice.int_known) return first_int(index, at, choice, found);
        if (!matches(segment, index, at, choice)) return false;
    }
    if (!prefix_only_ && at != output_.size()) return fail(index, at, choice);
    found = choice;
    length_ = at;
    return true;
}

// The lengths of line end worth trying, from `first`.  Each later line end before the
// output leaves the run of line-end bytes repeats the one chosen, so that a wrong length
// could cost as much as the run; when the segments go on past the run, the run's length
// fixes the line end's, and that one length alone is tried.
std::size_t FormSearch::line_end_candidates(std::size_t index, std::size_t longest,
                                            std::size_t &first) const {
    using Kind = Segment::Kind;
    std::size_t repeats = 0, fixed_bytes = 0;
    bool leaves_run = false;
    for (std::size_t next = index + 1; next < segments_.size() && !leaves_run; ++next) {
        const Segment &segment = segments_[next];
        if (segment.kind == Kind::integer) leaves_run = true;
        if (segment.kind == Kind::line_end) ++repeats;
        if (segment.kind != Kind::text) continue;
        std::size_t in_run = 0;
        while (in_run < segment.text.size() && is_line_end(segment.text[in_run])) ++in_run;
        fixed_bytes += in_run;
        leaves_run = in_run < segment.text.size();
    }
    first = 1;
    if (fixed_bytes >= longest) return 0;
    std::size_t most = (longest - fixed_bytes) / (repeats + 1);
    if (repeats == 0 || !leaves_run) return most;
    if (most * (repeats + 1) + fixed_bytes != longest) return 0;
    first = most;
    return most;
}

bool FormSearch::first_line_end(std::size_t index, std::size_t at, const Choice &choice, Choice &found) {
    std::size_t longest = run_length(at, is_line_end);
    if (longest == 0) return fail(index, at, choice);
    std::size_t first = 1;
    std::size_t last = line_end_candidates(index, longest, first);
    if (last == 0) return fail(index, at, choice);
    for (std::size_t length = first; length <= last; ++length) {
        count(0);
        Choice next = choice;
        next.line_end = {at, length};
        next.line_end_known = true;
        if (from(index + 1, at + length, next, found)) return true;
    }
    return false;
}

// The prefix ends where the int's text starts: at its first digit, at the minus sign
// just before it, or at a plus sign there.  The suffix may be any run of bytes that are
// neither digits nor line ends.
bool FormSearch::first_int(std::size_t index, std::size_t at, const Choice &choice, Choice &found) {
    int value = segments_[index].value;
    std::size_t digit = at + run_length(at, is_run_byte);
    if (digit == output_.size() || !is_digit(output_[digit])) return fail(index, digit, choice);
    Choice next = choice;
    next.int_known = true;
    bool plus = value >= 0 && digit > at && output_[digit - 1] == '+';
    std::size_t start = (value < 0 || plus) && digit > at ? digit - 1 : digit;  // the sign, checked below
    next.int_prefix = {at, start - at};
    next.sign = value < 0 ? Sign::open : plus ? Sign::plus_or_prefix : Sign::minus_only;
    std::size_t after = start + (plus ? 1 : 0);
    if (!same(std::to_string(value), index, after, next)) return false;
    std::size_t longest = run_length(after, is_run_byte);
    for (std::size_t length = 0; length <= longest; ++length) {
        count(0);
        next.int_suffix = {after, length};
        if (from(index + 1, after + length, next, found)) return true;
    }
    return false;
}

OutputForms FormSearch::forms_of(const Choice &choice) const {
    OutputForms forms;
    auto text = [&](Span span) { return std::string(output_.substr(span.at, span.size)); };
    if (choice.int_known) {
        forms.int_prefix = text(choice.int_prefix);
        forms.int_suffix = text(choice.int_suffix);
        forms.plus_sign = choice.sign == Sign::plus || choice.sign == Sign::plus_or_prefix;
    }
    if (choice.line_end_known) forms.line_end = text(choice.line_end);
    return forms;
}

}  // namespace

std::string OutputForms::int_text(int value) const {
    return int_prefix + (plus_sign && value >= 0 ? "+" : "") + std::to_string(value) + int_suffix;
}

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
    if (forms.int_prefix != ours.int_prefix || forms.int_suffix != ours.int_suffix || forms.plus_sign)
        differing.push_back(Form::integer);
    if (forms.line_end != ours.line_end) differing.push_back(Form::line_end);
    return differing;
}

}  // namespace qel
