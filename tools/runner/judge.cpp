#include "judge.h"

#include <algorithm>

#include "difference.h"
#include "escape.h"
#include "finding_text.h"
#include "forms.h"

namespace qel {

namespace {

// How the run's stdout stands to the expected one.
struct OutputMatch {
    bool matched = false;
    std::size_t length = 0;  // matched: the bytes of stdout that the expected output explains
    OutputForms forms;       // the forms learnt from the run
    std::string expected;    // the expected stdout under those forms
    std::string note;        // not matched: what the forms could not explain; empty: none
};

class Findings {
  public:
    explicit Findings(const Expectation &expected) : expected_(expected) {}

    Difference &add(Level level, std::string what, std::string brief, std::vector<std::string> notes = {},
                    bool stopped = false) {
        return found_.emplace_back(
            Difference{level, std::move(what), std::move(brief), std::move(notes), stopped, run_});
    }
    Difference &add_bytes(Level level, std::string what, std::string brief, std::string_view expected,
                          std::string_view actual, std::vector<std::string> notes = {}) {
        Difference &found = add(level, std::move(what), std::move(brief), std::move(notes));
        found.compared = Compared::bytes;
        found.expected = expected;
        found.actual = actual;
        found.first_difference = first_difference_of(expected, actual);
        return found;
    }
    Difference &add_values(Level level, std::string what, std::string brief, std::string expected,
                           std::string actual, bool stopped = false) {
        Difference &found = add(level, std::move(what), std::move(brief), {}, stopped);
        found.compared = Compared::values;
        found.expected = std::move(expected);
        found.actual = std::move(actual);
        return found;
    }
    void in(RunName run) { run_ = run; }  // the run that the next findings come from
    std::vector<Difference> take() { return std::move(found_); }

    void ending(const Run &run, const char *which, const Run *first);
    void leftovers(const Run &run, const char *which, const Run *first);
    void output(const Run &run);
    OutputMatch match_output(const std::string &out) const;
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

std::string status_text(int status) { return "exit status " + std::to_string(status); }

bool same_ending(const ProcessResult &a, const ProcessResult &b) {
    return a.timed_out == b.timed_out && a.exited == b.exited && a.exit_status == b.exit_status &&
           a.signal == b.signal;
}

// The start of a later run's stderr, which no other check shows: why it ended otherwise.
void note_stderr(Difference &found, const Run &run, const Run *first) {
    constexpr std::size_t shown = 200;
    const std::string &err = run.process.err;
    if (first == nullptr) return;
    found.later_stderr = err.substr(0, shown);
    found.later_stderr_cut = err.size() > shown;
}

void Findings::ending(const Run &run, const char *which, const Run *first) {
    if (first != nullptr && same_ending(run.process, first->process)) return;  // told once, for the first
    const ProcessResult &process = run.process;
    std::string seen = process.how_it_ended();
    std::string what = std::string("exit status") + which;
    auto required = expected_.required.status;
    int ours = *expected_.reference.status;
    bool success = process.exited && process.exit_status == 0;
    if (process.timed_out) {
        note_stderr(add(Level::required, "time" + std::string(which), seen,
                        {"the limit is set with --timeout"}, true),
                    run, first);
    } else if (process.stdout_exceeded || process.stderr_exceeded) {
        note_stderr(add(Level::required, "output size" + std::string(which), seen,
                        {"the limit is set with --capture-limit"}, true),
                    run, first);
    } else if (required && (!process.exited || process.exit_status != *required)) {
        Difference &found =
            add_values(Level::required, what, seen, status_text(*required), seen, !process.exited);
        // A crash leads the report with how the run ended, so it needs saying only once.
        found.actual_told = !process.exited;
        note_stderr(found, run, first);
    } else if (!required && success) {
        note_stderr(add_values(Level::required, what, seen,
                               "a failure (an exit status other than 0, or a signal)", seen),
                    run, first);
    } else if (!process.exited || process.exit_status != ours) {
        Difference &found = add_values(Level::reference, what, seen + " (ours " + std::to_string(ours) + ")",
                                       status_text(ours), seen);
        found.ours = true;
        note_stderr(found, run, first);
    }
}

void Findings::leftovers(const Run &run, const char *which, const Run *first) {
    if (!run.process.left_processes || (first != nullptr && first->process.left_processes)) return;
    add(Level::reference, std::string("processes left running") + which, "left a process running",
        {"the program ended while a process it started still ran; the runner ended it"});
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
        return {matched, expected.size(), {}, expected, ""};
    }
    segments->push_back({Segment::Kind::text, expected.substr(console.size()), 0});
    FormMatch match = learn_forms(*segments, out, expected_.fails());
    if (match.matched) return {true, match.length, match.forms, render(*segments, match.forms), ""};
    std::string learnt = render(*segments, match.partial);
    return {false, 0, match.partial, learnt,
            "no single form of printint and println explains byte " + std::to_string(match.furthest) +
                " of stdout"};
}

void Findings::output(const Run &run) {
    const std::string &out = run.process.out;
    if (out == expected_.out) return;
    OutputMatch match = match_output(out);
    if (!match.matched) {
        std::vector<std::string> notes;
        if (!match.note.empty()) notes.push_back(match.note);
        add_bytes(Level::required, "stdout", "stdout", match.expected, out, std::move(notes));
        return;
    }
    for (const auto &form : form_differences(match.forms))
        add_bytes(Level::reference, "stdout", form, expected_.out, out, {form});
    if (match.length == out.size()) return;
    if (holds_result_line(std::string_view(out).substr(match.length))) {
        add_bytes(Level::required, "stdout", "stdout", match.expected, out,
                  {"a result line after what the program printed: the run went on after the failure"});
    } else {
        add_bytes(Level::reference, "stdout", "stdout", match.expected, out);
    }
}

void Findings::message(const Run &run) {
    const std::string &err = run.process.err;
    for (Level level : {Level::required, Level::reference}) {
        const auto &wanted = expected_.at(level).err;
        if (!wanted || err == *wanted) continue;
        std::string brief = level == Level::reference ? "message" : "stderr";
        add_bytes(level, "stderr", brief, *wanted, err);
        return;
    }
}

std::string record_text(const std::optional<std::string> &record) {
    if (!record) return "no file";
    if (*record == stale_record) return "the stale bytes written before the run (the file was not emptied)";
    if (record->empty()) return "an empty file";
    return hex_bytes(*record);
}

// "empty", "00", "00 ff ff ff ff": short, for the program's line.
std::string short_record(const std::string &record) {
    if (record.empty()) return "empty";
    std::string hex = hex_bytes(record);
    return hex.substr(0, hex.find(" ("));
}

std::string records_text(const std::vector<std::string> &records, bool brief) {
    std::string text;
    for (const auto &record : records) {
        text += text.empty() ? "" : " or ";
        text += brief            ? short_record(record)
                : record.empty() ? std::string("an empty file")
                                 : hex_bytes(record);
    }
    return text;
}

void Findings::record(const Run &run) {
    for (Level level : {Level::required, Level::reference}) {
        const auto &allowed = expected_.at(level).records;
        if (run.record && std::find(allowed.begin(), allowed.end(), *run.record) != allowed.end()) continue;
        std::string brief = "result record";
        if (level == Level::reference) {
            std::string seen = run.record ? short_record(*run.record) : "missing";
            brief = "result file " + seen + " (ours " + records_text(allowed, true) + ")";
        }
        add_values(level, "result record", brief, records_text(allowed, false), record_text(run.record));
        return;
    }
}

void Findings::same_output(const Run &run, const Run &first) {
    if (run.process.out == first.process.out) return;
    add_bytes(Level::required, "stdout without QEL_RESULT_FILE", "stdout without QEL_RESULT_FILE",
              first.process.out, run.process.out);
}

void Findings::stray_files(const Run &run) {
    for (const auto &file : run.stray_files) {
        add(Level::required, "file made without QEL_RESULT_FILE", "file made", {file});
    }
}

void Findings::trace(const Run &run) {
    if (!expected_.trace) {
        add(Level::required, "trace", "trace", {"no expected trace for this program"});
        return;
    }
    std::string actual = run.trace.value_or("");
    if (actual == *expected_.trace) return;
    bool ending_only = expected_.fails() && without_ending(actual) == without_ending(*expected_.trace);
    if (ending_only) {
        add_bytes(Level::reference, "trace", "trace ending", *expected_.trace, actual);
    } else {
        std::vector<std::string> notes;
        if (!run.trace) notes.push_back("no trace file was written");
        add_bytes(Level::required, "trace", "trace", *expected_.trace, actual, std::move(notes));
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

std::vector<Difference> judge_as(const Expectation &expected, const ProgramRuns &runs) {
    Findings findings(expected);
    findings.ending(runs.with_file, "", nullptr);
    findings.leftovers(runs.with_file, "", nullptr);
    findings.output(runs.with_file);
    findings.message(runs.with_file);
    findings.record(runs.with_file);
    if (runs.without_file.made) {
        findings.in(RunName::without_file);
        findings.ending(runs.without_file, " without QEL_RESULT_FILE", &runs.with_file);
        findings.leftovers(runs.without_file, " without QEL_RESULT_FILE", &runs.with_file);
        findings.same_output(runs.without_file, runs.with_file);
        findings.stray_files(runs.without_file);
    }
    if (runs.traced.made) {
        findings.in(RunName::traced);
        findings.ending(runs.traced, " when traced", &runs.with_file);
        findings.leftovers(runs.traced, " when traced", &runs.with_file);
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

// What differs from ours when the run met another accepted outcome, a note each.
std::vector<std::string> against_ours(const std::string &about, const std::vector<Difference> &ours) {
    std::vector<std::string> notes{about + "; against ours:"};
    for (const auto &difference : ours) {
        std::string line = "  ";
        line += difference.what;
        line += ": ";
        line += detail_first_line(difference);
        notes.push_back(std::move(line));
    }
    return notes;
}

}  // namespace

std::vector<Difference> judge(const Expectation &expected, const ProgramRuns &runs) {
    std::vector<Difference> found = judge_as(expected, runs);
    if (!meets_required(found)) {
        for (const auto &accepted : expected.accepted) {
            std::vector<Difference> other = judge_as_accepted(expected, accepted, runs);
            if (!meets_required(other)) continue;
            other.insert(other.begin(), Difference{Level::reference, "outcome", accepted.about,
                                                   against_ours(accepted.about, found)});
            found = std::move(other);
            break;
        }
    }
    // What fails the required level leads; what differs from the reference only follows.
    std::stable_partition(found.begin(), found.end(),
                          [](const Difference &d) { return d.level == Level::required; });
    return found;
}

}  // namespace qel
