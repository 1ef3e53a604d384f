/*
 * Words a finding's facts in two lengths: a brief that shares the program's line with others, and
 * a detail of several lines. The functions keep no state; each picks its wording from the
 * Difference it is given, by the aspect for names and briefs and by the kind of comparison for
 * expected and seen values. Notes become lines through a visitor, and the detail puts those lines
 * first, then the comparison, then a later run's stderr. A note about another accepted outcome
 * holds findings of its own, so its wording calls back into the functions that word a whole
 * finding.
 */
#include "finding_text.h"

#include <algorithm>

#include "call_difference_text.h"
#include "escape.h"
#include "runs.h"
#include "text_difference.h"

namespace qel {

namespace {

// Leads each note, comparison and stderr line built here; detail_first_line strips it again as
// leading spaces.
constexpr const char *indent = "    ";
constexpr std::size_t shown_call_bytes = 200;  // of a call and its output, in the detail
constexpr std::size_t brief_call_bytes = 32;   // on the program's line

const char *aspect_word(Aspect aspect) {
    switch (aspect) {
        case Aspect::program: return "program";
        case Aspect::time: return "time";
        case Aspect::output_size: return "output size";
        case Aspect::exit_status: return "exit status";
        case Aspect::processes_left: return "processes left running";
        case Aspect::standard_output: return "stdout";
        case Aspect::standard_error: return "stderr";
        case Aspect::result_record: return "result record";
        case Aspect::file_made: return "file made";
        case Aspect::trace: return "trace";
        // Shares its word with Aspect::trace; only brief_text tells the two apart, as "trace
        // ending".
        case Aspect::trace_ending: return "trace";
        case Aspect::outcome: return "outcome";
    }
    // Reached only by a value outside the enumerators. With no default in the switch, a compiler
    // that checks enum switches can point out an Aspect added without a word here.
    return "";
}

// A trace comes from the traced run alone, so it needs no name of its run.
const char *run_words(const Difference &difference) {
    if (difference.aspect == Aspect::trace || difference.aspect == Aspect::trace_ending) return "";
    switch (difference.run) {
        case RunName::with_file: return "";
        case RunName::without_file: return " without QEL_RESULT_FILE";
        case RunName::traced: return " when traced";
    }
    return "";
}

// A default OutputForms stands for our own forms, as in forms_not_ours. A plus sign shows only on
// values from 0 up, so -1 alone would look the same as ours; that is why 1 is worded as well when
// the run writes one.
std::string form_words(const FormNotOurs &note) {
    const OutputForms ours;
    if (note.form == Form::integer && note.forms.plus_sign)
        return "printint writes -1 as " + visible(note.forms.int_text(-1)) + " and 1 as " +
               visible(note.forms.int_text(1)) + " (ours " + visible(ours.int_text(-1)) + " and " +
               visible(ours.int_text(1)) + ")";
    if (note.form == Form::integer)
        return "printint writes -1 as " + visible(note.forms.int_text(-1)) + " (ours " +
               visible(ours.int_text(-1)) + ")";
    return "println ends lines with " + visible(note.forms.line_end) + " (ours " + visible(ours.line_end) +
           ")";
}

// Gives the earliest note of the kind, or null when there is none. The pointer leads into
// difference.notes, so it holds only while the difference lives and its notes stay unchanged.
template <typename Kind>
const Kind *first_note(const Difference &difference) {
    for (const auto &note : difference.notes) {
        if (const auto *found = std::get_if<Kind>(&note)) return found;
    }
    return nullptr;
}

// Empty when the finding records no ending.
std::string ended_words(const Difference &difference) {
    return difference.ended ? ending_text(*difference.ended) : "";
}

// "empty", "00", "00 ff ff ff ff": short, for the program's line.
std::string short_record(const std::string &record) {
    if (record.empty()) return "empty";
    std::string hex = hex_bytes(record);
    // Drops the byte count: "00 (1 byte)" is cut at offset 2 and gives "00". Without a " (" find
    // returns npos and the whole text stays.
    return hex.substr(0, hex.find(" ("));
}

std::string short_records(const std::vector<std::string> &records) {
    std::string text;
    // Text still being empty marks the first record. That works because an empty record is worded
    // "empty", not as nothing: an empty record and a zero byte give "empty or 00".
    for (const auto &record : records) text += (text.empty() ? "" : " or ") + short_record(record);
    return text;
}

std::string record_words(const std::string &record) {
    return record.empty() ? std::string("an empty file") : hex_bytes(record);
}

std::string records_words(const std::vector<std::string> &records) {
    std::string text;
    for (const auto &record : records) text += (text.empty() ? "" : " or ") + record_words(record);
    return text;
}

// Keeps apart three cases that are easily confused: no file, a file still holding the bytes put
// there before the run, and a file the run left empty. The stale bytes are tested before the
// general wording, which would show them as if the program had written them.
std::string seen_record_words(const std::optional<std::string> &record) {
    if (!record) return "no file";
    if (*record == stale_record) return "the stale bytes written before the run (the file was not emptied)";
    return record_words(*record);
}

// Whose choice the reference level expected: ours, or the reference runtime's run.
const char *reference_word(const Difference &difference) {
    return difference.against_reference_runtime ? "reference runtime" : "ours";
}

std::string record_brief(const Difference &difference) {
    if (difference.level == Level::required) return "result record";
    std::string seen = difference.actual_record ? short_record(*difference.actual_record) : "missing";
    // An empty list here means that no file is expected, so a run that left a zero byte reads
    // "result file 00 (ours missing)".
    std::string expected =
        difference.expected_records.empty() ? "missing" : short_records(difference.expected_records);
    return "result file " + seen + " (" + reference_word(difference) + " " + expected + ")";
}

std::string status_brief(const Difference &difference) {
    std::string text = ended_words(difference);
    // The expected status is added only where there is one number to name; when any failure will
    // do, the ending stands alone.
    if (difference.level == Level::reference && difference.expected_status)
        text += " (" + std::string(reference_word(difference)) + " " +
                std::to_string(*difference.expected_status) + ")";
    return text;
}

const char *remark_words(Remark remark) {
    switch (remark) {
        case Remark::time_limit: return "the limit is set with --timeout";
        case Remark::capture_limit: return "the limit is set with --capture-limit";
        case Remark::process_left_ended:
            return "the program ended while a process it started still ran; the runner ended it";
        case Remark::result_line_after:
            return "a result line after what the program printed: the run went on after the failure";
        case Remark::no_expected_trace: return "no expected trace for this program";
        case Remark::no_trace_file: return "no trace file was written";
    }
    return "";
}

// The limit counts raw bytes, before visible() words them, so the shown text can be longer than
// `longest`, but a cut never falls inside what visible() produced. With a limit of 32, a text of
// 32 bytes stays whole and one of 33 loses its last byte to "...".
std::string cut_visible(const std::string &text, std::size_t longest) {
    if (text.size() <= longest) return visible(text);
    return visible(text.substr(0, longest)) + "...";
}

// "println(\"\") should write \"\\n\" at byte 63 of stdout, which holds \"-\"", each text
// cut at `longest` bytes.
std::string output_of_call_words(const OutputOfCall &note, std::size_t longest) {
    // The call is already readable text, so it is cut as it stands and not passed through
    // visible().
    std::string call = note.call.size() <= longest ? note.call : note.call.substr(0, longest) + "...";
    return call + " should write " + cut_visible(note.expected, longest) + " at byte " +
           std::to_string(note.offset) + " of stdout, which holds " + cut_visible(note.actual, longest);
}

// The lines of one note.
struct NoteLines {
    // Refers to the caller's vector, which must outlive the visitor; the const operators can still
    // append through it. std::visit needs an operator for each kind in Note, so a new kind does
    // not compile until it is worded here.
    std::vector<std::string> &lines;

    void operator()(Remark remark) const { lines.emplace_back(remark_words(remark)); }
    void operator()(const UnexplainedByte &note) const {
        lines.push_back("no single form of printint and println explains byte " +
                        std::to_string(note.offset) + " of stdout");
    }
    void operator()(const FormNotOurs &note) const { lines.push_back(form_words(note)); }
    void operator()(const StrayFile &note) const { lines.push_back(note.name); }
    void operator()(const MissingProgram &note) const { lines.push_back(note.path + " does not exist"); }
    void operator()(const CallDiffers &note) const { lines.push_back(call_difference_text(note.difference)); }
    void operator()(const OutputOfCall &note) const {
        lines.push_back(output_of_call_words(note, shown_call_bytes));
    }
    void operator()(const OtherOutcome &note) const {
        lines.push_back(note.about + "; against ours:");
        // One line for each inner finding, set two spaces deeper. detail_first_line runs the full
        // detail of the inner finding, so a note nested there comes back through this visitor.
        for (const auto &difference : note.ours)
            lines.push_back("  " + what_text(difference) + ": " + detail_first_line(difference));
    }
};

std::string comparison(const Difference &difference) {
    switch (difference.compared) {
        case Compared::nothing: return "";
        case Compared::bytes:
            // The size passed on is never below the bytes held: with a recorded size of 0 and 5
            // bytes held it is 5, while a larger recorded size wins.
            return describe_text_difference(difference.expected, difference.actual,
                                            std::max(difference.expected_size, difference.expected.size()),
                                            std::max(difference.actual_size, difference.actual.size()));
        case Compared::status:
        // Both go on to the shared one-line sentence below, such as "expected exit status 70
        // (ours), got" and the ending.
        case Compared::records: break;
    }
    std::string text = indent;
    text += "expected " + expected_text(difference);
    if (difference.compared == Compared::status && difference.level == Level::reference)
        text += " (" + std::string(reference_word(difference)) + ")";
    // A run that did not finish is headed by how it ended, which then needs no repeating.
    if (!difference.stopped) text += ", got " + actual_text(difference);
    return text + "\n";
}

}  // namespace

bool names_its_call(const Difference &difference) {
    return first_note<CallDiffers>(difference) != nullptr || first_note<OutputOfCall>(difference) != nullptr;
}

std::string what_text(const Difference &difference) {
    return std::string(aspect_word(difference.aspect)) + run_words(difference);
}

std::string brief_text(const Difference &difference) {
    switch (difference.aspect) {
        case Aspect::time:
        case Aspect::output_size: return ended_words(difference);
        case Aspect::exit_status: return status_brief(difference);
        case Aspect::processes_left: return "left a process running";
        case Aspect::standard_output: {
            // A form note goes before a call note: when the finding has both, the brief tells the
            // form.
            if (const auto *form = first_note<FormNotOurs>(difference)) return form_words(*form);
            if (const auto *call = first_note<OutputOfCall>(difference))
                return output_of_call_words(*call, brief_call_bytes);
            return what_text(difference);
        }
        case Aspect::standard_error: return difference.level == Level::reference ? "message" : "stderr";
        case Aspect::result_record: return record_brief(difference);
        case Aspect::file_made: return "file made";
        case Aspect::trace_ending: return "trace ending";
        case Aspect::outcome: {
            const auto *other = first_note<OtherOutcome>(difference);
            return other ? other->about : what_text(difference);
        }
        case Aspect::trace: {
            const auto *call = first_note<CallDiffers>(difference);
            // A trace finding without a differing call, such as one that only remarks on a missing
            // trace file, falls back to its name.
            return call ? call_difference_brief(call->difference, brief_call_bytes) : what_text(difference);
        }
        case Aspect::program: break;
    }
    return what_text(difference);
}

std::vector<std::string> note_lines(const Difference &difference) {
    std::vector<std::string> lines;
    // Keeps the order of the notes; one note may add several lines.
    for (const auto &note : difference.notes) std::visit(NoteLines{lines}, note);
    return lines;
}

std::string expected_text(const Difference &difference) {
    switch (difference.compared) {
        case Compared::nothing: return "";
        case Compared::bytes: return difference.expected;
        case Compared::status:
            // No expected status means that any failure meets the demand, as in Demands.
            return difference.expected_status ? "exit status " + std::to_string(*difference.expected_status)
                                              : "a failure (an exit status other than 0, or a signal)";
        case Compared::records: return records_words(difference.expected_records);
    }
    return "";
}

std::string actual_text(const Difference &difference) {
    switch (difference.compared) {
        case Compared::nothing: return "";
        case Compared::bytes: return difference.actual;
        case Compared::status: return ended_words(difference);
        case Compared::records: return seen_record_words(difference.actual_record);
    }
    return "";
}

// Empty when there are no notes, nothing was compared and no later stderr was kept.
std::string detail_text(const Difference &difference) {
    std::string text;
    for (const auto &line : note_lines(difference)) text += indent + line + '\n';
    text += comparison(difference);
    if (!difference.later_stderr.empty()) {
        text += indent;
        text += "its stderr: ";
        text += visible(difference.later_stderr);
        text += difference.later_stderr_cut ? "...\n" : "\n";
    }
    return text;
}

std::string detail_first_line(const Difference &difference) {
    std::string text = detail_text(difference);
    // With any notes this is the first note's line, otherwise the start of the comparison or
    // stderr. An empty detail gives an empty line, for which the search below finds no start.
    std::string line = text.substr(0, text.find('\n'));
    auto start = line.find_first_not_of(' ');
    return start == std::string::npos ? "" : line.substr(start);
}

}  // namespace qel
