#include "judge.h"

#include <algorithm>

#include "call_comparison.h"
#include "forms.h"
#include "interruption.h"
#include "output_calls.h"
#include "text_difference.h"

namespace qel {

namespace {

// How the run's stdout stands to the expected one.
struct OutputMatch {
    bool matched = false;
    std::size_t length = 0;  // matched: the bytes of stdout that the expected output explains
    OutputForms forms;       // the forms learnt from the run
    std::string expected;    // the expected stdout under those forms
    std::optional<UnexplainedByte> unexplained;  // not matched: the first byte no forms explain
};

class Findings {
  public:
    explicit Findings(const Expectation &expected) : expected_(expected) {}

    Difference &add(Level level, Aspect aspect, std::vector<Note> notes = {}, bool stopped = false) {
        return found_.emplace_back(Difference{level, aspect, run_, std::move(notes), stopped});
    }
    Difference &add_bytes(Level level, Aspect aspect, std::string_view expected, std::string_view actual,
                          std::vector<Note> notes = {}) {
        Difference &found = add(level, aspect, std::move(notes));
        found.compared = Compared::bytes;
        found.first_difference = first_difference_of(expected, actual);
        found.expected = shown_part(expected, found.first_difference);
        found.actual = shown_part(actual, found.first_difference);
        found.expected_size = expected.size();
        found.actual_size = actual.size();
        return found;
    }
    // How the run ended against the exit status expected (none: any failure).
    Difference &add_status(Level level, std::optional<int> expected, const ProcessResult &process,
                           bool stopped = false) {
        Difference &found = add(level, Aspect::exit_status, {}, stopped);
        found.compared = Compared::status;
        found.ended = process.ending;
        found.expected_status = expected;
        return found;
    }
    void in(RunName run) { run_ = run; }  // the run that the next findings come from
    std::vector<Difference> take() { return std::move(found_); }

    void ending(const Run &run, const Run *first);
    void leftovers(const Run &run, const Run *first);
    void output(const Run &run);
    OutputMatch match_output(const std::string &out) const;
    std::optional<OutputOfCall> output_of_call(const OutputMatch &match, const std::string &out) const;
    void message(const Run &run);
    void record(const Run &run);
    void same_output(const Run &run, const Run &first);
    void stray_files(const Run &run);
    void trace(const Run &run);

  private:
    const Expectation &expected_;
    std::vector<Difference> found_;
    RunName run_ = RunName::with_file;
};

// The start of a later run's stderr, which no other check shows: why it ended otherwise.
void note_stderr(Difference &found, const Run &run, const Run *first) {
    constexpr std::size_t shown = 200;
    const std::string &err = run.process.err;
    if (first == nullptr) return;
    found.later_stderr = err.substr(0, shown);
    found.later_stderr_cut = err.size() > shown;
}

void Findings::ending(const Run &run, const Run *first) {
    if (first != nullptr && run.process.ending == first->process.ending) return;  // told once, for the first
    const ProcessResult &process = run.process;
    auto required = expected_.required.status;
    int ours = *expected_.reference.status;
    const RunEnd &end = process.ending;
    Difference *found = nullptr;
    if (end.how == RunEnd::How::timed_out) {
        found = &add(Level::required, Aspect::time, {Remark::time_limit}, true);
        found->ended = end;
    } else if (end.passed_a_limit()) {
        found = &add(Level::required, Aspect::output_size, {Remark::capture_limit}, true);
        found->ended = end;
    } else if (required && end.exit_status() != *required) {
        // Where a status is expected, a crash stopped the run: the report leads with it.
        found = &add_status(Level::required, required, process, end.how == RunEnd::How::killed);
    } else if (!required && end.succeeded()) {
        found = &add_status(Level::required, std::nullopt, process);
    } else if (end.exit_status() != ours) {
        found = &add_status(Level::reference, ours, process);
    }
    if (found != nullptr) note_stderr(*found, run, first);
}

void Findings::leftovers(const Run &run, const Run *first) {
    if (!run.process.left_processes || (first != nullptr && first->process.left_processes)) return;
    add(Level::reference, Aspect::processes_left, {Remark::process_left_ended});
}

// The expected stdout under the forms the run's own printint and println use, when the
// output leaves them open: the console calls come from the expected trace, which the
// traced run must match, and the rest of the expected stdout (the result line) is fixed.
OutputMatch Findings::match_output(const std::string &out) const {
    const std::string &expected = expected_.out;
    auto segments = expected_.trace ? console_output_of(*expected_.trace) : std::nullopt;
    std::string console = segments ? render(*segments, {}) : "";
    if (!segments || !has_open_forms(*segments) || !expected.starts_with(console)) {
        bool matched = expected_.fails() ? out.starts_with(expected) : out == expected;
        return {matched, expected.size(), {}, expected, std::nullopt};
    }
    segments->push_back({Segment::Kind::text, expected.substr(console.size()), 0});
    FormMatch match = learn_forms(*segments, out, expected_.fails());
    if (match.matched) return {true, match.length, match.forms, render(*segments, match.forms), std::nullopt};
    return {false, 0, match.partial, render(*segments, match.partial), UnexplainedByte{match.furthest}};
}

// The console call of the expected trace that writes the first byte that differs.
std::optional<OutputOfCall> Findings::output_of_call(const OutputMatch &match, const std::string &out) const {
    if (!expected_.trace) return std::nullopt;
    std::size_t offset = first_difference_of(match.expected, out);
    auto call = call_writing(*expected_.trace, match.forms, offset);
    // The trace and the expected stdout must tell the same output for the trace to name its call.
    if (!call || match.expected.compare(call->start, call->text.size(), call->text) != 0) return std::nullopt;
    return OutputOfCall{call->call, call->start, call->text,
                        out.substr(std::min(call->start, out.size()), call->text.size())};
}

// A run stopped at the capture limit is told by that alone: its stdout is cut where
// the limit fell, so no byte of it says more.
void Findings::output(const Run &run) {
    const std::string &out = run.process.out;
    if (out == expected_.out || run.process.ending.how == RunEnd::How::stdout_exceeded) return;
    OutputMatch match = match_output(out);
    if (!match.matched) {
        std::vector<Note> notes;
        if (auto call = output_of_call(match, out)) notes.emplace_back(*call);
        if (match.unexplained) notes.emplace_back(*match.unexplained);
        add_bytes(Level::required, Aspect::standard_output, match.expected, out, std::move(notes));
        return;
    }
    for (Form form : forms_not_ours(match.forms))
        add_bytes(Level::reference, Aspect::standard_output, expected_.out, out,
                  {FormNotOurs{form, match.forms}});
    if (match.length == out.size()) return;
    if (holds_result_line(std::string_view(out).substr(match.length))) {
        add_bytes(Level::required, Aspect::standard_output, match.expected, out, {Remark::result_line_after});
    } else {
        add_bytes(Level::reference, Aspect::standard_output, match.expected, out);
    }
}

void Findings::message(const Run &run) {
    const std::string &err = run.process.err;
    for (Level level : {Level::required, Level::reference}) {
        const auto &wanted = expected_.at(level).err;
        if (!wanted || err == *wanted) continue;
        add_bytes(level, Aspect::standard_error, *wanted, err);
        return;
    }
}

void Findings::record(const Run &run) {
    for (Level level : {Level::required, Level::reference}) {
        const auto &allowed = expected_.at(level).records;
        if (run.record && std::find(allowed.begin(), allowed.end(), *run.record) != allowed.end()) continue;
        Difference &found = add(level, Aspect::result_record);
        found.compared = Compared::records;
        found.expected_records = allowed;
        found.actual_record = run.record;
        return;
    }
}

void Findings::same_output(const Run &run, const Run &first) {
    if (run.process.out_same_as_reference || run.process.out == first.process.out) return;
    add_bytes(Level::required, Aspect::standard_output, first.process.out, run.process.out);
}

void Findings::stray_files(const Run &run) {
    for (const auto &file : run.stray_files) {
        add(Level::required, Aspect::file_made, {StrayFile{file}});
    }
}

void Findings::trace(const Run &run) {
    if (!expected_.trace) {
        add(Level::required, Aspect::trace, {Remark::no_expected_trace});
        return;
    }
    std::string actual = run.trace.value_or("");
    if (actual == *expected_.trace) return;
    auto call =
        run.trace ? first_call_difference(calls_of(*expected_.trace), calls_of(actual)) : std::nullopt;
    if (call) {
        add_bytes(Level::required, Aspect::trace, *expected_.trace, actual, {CallDiffers{*call}});
        return;
    }
    bool ending_only = expected_.fails() && without_ending(actual) == without_ending(*expected_.trace);
    if (ending_only) {
        add_bytes(Level::reference, Aspect::trace_ending, *expected_.trace, actual);
    } else {
        std::vector<Note> notes;
        if (!run.trace) notes.emplace_back(Remark::no_trace_file);
        add_bytes(Level::required, Aspect::trace, *expected_.trace, actual, std::move(notes));
    }
}

bool is_int_line(std::string_view line) {
    if (line.starts_with('-')) line.remove_prefix(1);
    return !line.empty() &&
           std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string without_ending(std::string_view trace) {
    std::string text(trace);
    if (text.ends_with('\n')) text.pop_back();
    auto last_line = text.rfind('\n');
    auto arrow = text.rfind(" -> ");
    if (arrow != std::string::npos && (last_line == std::string::npos || arrow > last_line)) {
        std::string_view ending = std::string_view(text).substr(arrow + 4);
        if (ending == "exit" || ending.starts_with("signal ")) text.resize(arrow);
    }
    return text;
}

bool holds_result_line(std::string_view text) {
    for (auto end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        if (is_int_line(text.substr(0, end))) return true;
        text.remove_prefix(end + 1);
    }
    return false;
}

namespace {

bool names_a_call(const Difference &difference) {
    return std::any_of(difference.notes.begin(), difference.notes.end(),
                       [](const Note &note) { return std::holds_alternative<CallDiffers>(note); });
}

// A run that meets an outcome accepted besides ours passes: where it differs from ours is
// the runtime's choice, told by the bytes, not a fault to name at a call.
std::vector<Difference> without_calls_named(std::vector<Difference> differences) {
    for (auto &difference : differences) {
        std::erase_if(difference.notes, [](const Note &note) {
            return std::holds_alternative<CallDiffers>(note) || std::holds_alternative<OutputOfCall>(note);
        });
    }
    return differences;
}

// Throws Interrupted (interruption.h) once the tool is asked to stop, between the
// checks and within the search for the output forms.
std::vector<Difference> judge_as(const Expectation &expected, const ProgramRuns &runs) {
    throw_if_interrupted();
    Findings findings(expected);
    findings.ending(runs.with_file, nullptr);
    findings.leftovers(runs.with_file, nullptr);
    findings.output(runs.with_file);
    findings.message(runs.with_file);
    findings.record(runs.with_file);
    if (runs.without_file.made) {
        findings.in(RunName::without_file);
        findings.ending(runs.without_file, &runs.with_file);
        findings.leftovers(runs.without_file, &runs.with_file);
        throw_if_interrupted();
        findings.same_output(runs.without_file, runs.with_file);
        findings.stray_files(runs.without_file);
    }
    if (runs.traced.made) {
        findings.in(RunName::traced);
        findings.ending(runs.traced, &runs.with_file);
        findings.leftovers(runs.traced, &runs.with_file);
        findings.trace(runs.traced);
    }
    return findings.take();
}

bool meets_required(const std::vector<Difference> &differences) {
    return std::none_of(differences.begin(), differences.end(),
                        [](const Difference &d) { return d.level == Level::required; });
}

// The runs judged against an outcome the required level accepts besides ours, with ours
// still the reference.
std::vector<Difference> judge_as_accepted(const Expectation &expected, const Accepted &accepted,
                                          const ProgramRuns &runs) {
    Expectation other = expected;
    other.out = accepted.out;
    other.trace = accepted.trace;
    other.required = accepted.demands;
    other.accepted.clear();
    return judge_as(other, runs);
}

}  // namespace

std::vector<Difference> judge(const Expectation &expected, const ProgramRuns &runs) {
    std::vector<Difference> found = judge_as(expected, runs);
    if (!meets_required(found)) {
        for (const auto &accepted : expected.accepted) {
            std::vector<Difference> other = judge_as_accepted(expected, accepted, runs);
            if (!meets_required(other)) continue;
            other.insert(other.begin(),
                         Difference{Level::reference,
                                    Aspect::outcome,
                                    RunName::with_file,
                                    {OtherOutcome{accepted.about, without_calls_named(std::move(found))}}});
            found = std::move(other);
            break;
        }
    }
    // What fails the required level leads, a run that did not finish or the call at
    // fault first; what differs from the reference only follows.
    auto rank = [](const Difference &d) {
        if (d.level == Level::reference) return 2;
        return d.stopped || names_a_call(d) ? 0 : 1;
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const Difference &a, const Difference &b) { return rank(a) < rank(b); });
    return found;
}

}  // namespace qel
