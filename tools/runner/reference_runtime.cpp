/*
 * Judges the reference level against the runs of another runtime instead of stored expectations.
 * against_reference_runtime keeps the required-level differences already found, drops the rest,
 * and adds what differs between the two runtimes' runs: first the run with a file, then the trace.
 * In each new difference the reference runtime's side is the expected one. traces_side_by_side is
 * separate and lays two traces out in columns around their first differing line.
 */
#include "reference_runtime.h"

#include <algorithm>
#include <sstream>

#include "judge.h"
#include "text_difference.h"

namespace qel {

namespace {

// The starting point of the differences made here: the flag marks the expected side as coming from
// a runtime's run, and callers fill in what was compared.
Difference against(Aspect aspect, RunName run) {
    Difference found{Level::reference, aspect, run};
    found.against_reference_runtime = true;
    return found;
}

Difference bytes_against(Aspect aspect, RunName run, const std::string &reference,
                         const std::string &actual) {
    Difference found = against(aspect, run);
    found.compared = Compared::bytes;
    found.expected = reference;
    found.actual = actual;
    found.first_difference = first_difference_of(reference, actual);
    return found;
}

// A difference the required level already names, in the same run, is not named again.
void add_new(std::vector<Difference> &found, Difference difference) {
    // Only required-level entries block a new one, and only with the same aspect and the same run:
    // a required difference in standard output of the first run leaves one in its standard error
    // to be added.
    bool named = std::any_of(found.begin(), found.end(), [&](const Difference &d) {
        return d.level == Level::required && d.aspect == difference.aspect && d.run == difference.run;
    });
    if (!named) found.push_back(std::move(difference));
}

void compare_first_run(std::vector<Difference> &found, const Run &run, const Run &reference) {
    const ProcessResult &process = run.process, &theirs = reference.process;
    // The whole ending is compared and kept for our side, while the expected side is given as an
    // exit status.
    if (process.ending != theirs.ending) {
        Difference ended = against(Aspect::exit_status, RunName::with_file);
        ended.compared = Compared::status;
        ended.ended = process.ending;
        ended.expected_status = theirs.ending.exit_status();
        add_new(found, std::move(ended));
    }
    // One-sided on purpose of the test: processes left by the reference runtime alone make no
    // difference.
    if (process.left_processes && !theirs.left_processes) {
        Difference left = against(Aspect::processes_left, RunName::with_file);
        left.notes.emplace_back(Remark::process_left_ended);
        add_new(found, std::move(left));
    }
    if (process.out != theirs.out)
        add_new(found, bytes_against(Aspect::standard_output, RunName::with_file, theirs.out, process.out));
    if (process.err != theirs.err)
        add_new(found, bytes_against(Aspect::standard_error, RunName::with_file, theirs.err, process.err));
    if (run.record != reference.record) {
        Difference record = against(Aspect::result_record, RunName::with_file);
        record.compared = Compared::records;
        // When the reference left no record the list stays empty, so a record on our side alone is
        // still reported.
        if (reference.record) record.expected_records = {*reference.record};
        record.actual_record = run.record;
        add_new(found, std::move(record));
    }
}

// The lines shown before the first that differs, and twice as many from it on.
constexpr std::size_t context_lines = 4;

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<Difference> against_reference_runtime(const std::vector<Difference> &found,
                                                  const ProgramRuns &runs, const ProgramRuns &reference) {
    std::vector<Difference> kept;
    // Must come before the comparisons, since add_new looks for these entries to avoid naming a
    // difference twice.
    std::copy_if(found.begin(), found.end(), std::back_inserter(kept),
                 [](const Difference &d) { return d.level == Level::required; });
    compare_first_run(kept, runs.with_file, reference.with_file);
    // Both traced runs must have been made; without a tracer there is nothing to compare, and that
    // is not a difference.
    if (runs.traced.made && reference.traced.made && runs.traced.trace != reference.traced.trace) {
        std::string ours = runs.traced.trace.value_or(""), theirs = reference.traced.trace.value_or("");
        // How the last call ended is the runtime's choice, as against ours.
        bool ending_only = without_ending(ours) == without_ending(theirs);
        // Traces that match once their endings are removed differ under the milder aspect of the
        // ending alone.
        add_new(kept, bytes_against(ending_only ? Aspect::trace_ending : Aspect::trace, RunName::traced,
                                    theirs, ours));
    }
    return kept;
}

std::string traces_side_by_side(const std::string &ours, const std::string &reference) {
    std::vector<std::string> left = lines_of(ours), right = lines_of(reference);
    // The column starts as wide as its heading and grows to the longest left line, so the
    // subtraction in padded cannot wrap below zero. Only left-hand text may be padded with it.
    std::size_t width = std::string("this runtime").size();
    for (const auto &line : left) width = std::max(width, line.size());
    auto padded = [width](const std::string &text) { return text + std::string(width - text.size(), ' '); };
    std::size_t count = std::max(left.size(), right.size()), first = 0;
    auto line = [&](const std::vector<std::string> &lines, std::size_t i) {
        // Past its end a trace reads as empty lines, which lets a shorter one stand beside a
        // longer one.
        return i < lines.size() ? lines[i] : "";
    };
    while (first < count && line(left, first) == line(right, first)) ++first;
    // With the first difference at index 10 of 30 lines, from is 6 and to is 18: 6 lines alike are
    // summed up, 12 shown and 12 more counted. The test keeps the unsigned subtraction from
    // wrapping when the difference comes early.
    std::size_t from = first > context_lines ? first - context_lines : 0;
    std::size_t to = std::min(count, first + 2 * context_lines);
    std::string text = "    " + padded("this runtime") + "   the reference runtime\n";
    if (from > 0) text += "    ... " + std::to_string(from) + " lines alike\n";
    for (std::size_t i = from; i < to; ++i) {
        std::string a = line(left, i), b = line(right, i);
        text += "    " + padded(a) + (a == b ? "   " : " | ") + b + "\n";
    }
    if (to < count) text += "    ... " + std::to_string(count - to) + " lines more\n";
    return text;
}

}  // namespace qel
