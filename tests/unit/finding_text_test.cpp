// Findings built by hand from facts alone, as no judging made them, read as the reports
// word them: the name, the brief of the program's line, the detail, and the expected and
// actual values the JSON report gives.
#include "finding_text.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using qel::Aspect;
using qel::Compared;
using qel::Difference;
using qel::Level;
using qel::Remark;
using qel::RunEnd;
using qel::RunName;

// Builds a finding about how a run ended. A nullopt for expected stands for any failure, so an
// exit with 0 is then worded as "expected a failure (an exit status other than 0, or a signal),
// got exit status 0".
Difference status(Level level, std::optional<int> expected, RunEnd ended, RunName run = RunName::with_file) {
    // The stopped flag needs both a required level and an ending other than an exit: killed_by(11)
    // at Level::required sets it, while exited_with(3) leaves it false at either level. Designated
    // initializers must follow the order in which Difference declares its fields.
    return {.level = level,
            .aspect = Aspect::exit_status,
            .run = run,
            .stopped = level == Level::required && ended.how != RunEnd::How::exited,
            .compared = Compared::status,
            .ended = ended,
            .expected_status = expected};
}

// Each element of expected is the whole content of one accepted result file, and the wording keeps
// their order: {status_byte, ""} reads "00 (1 byte) or an empty file". For actual, an empty string
// is a file without bytes and nullopt is no file at all; the two are worded differently.
Difference records(Level level, std::vector<std::string> expected, std::optional<std::string> actual) {
    return {.level = level,
            .aspect = Aspect::result_record,
            .compared = Compared::records,
            .expected_records = std::move(expected),
            .actual_record = std::move(actual)};
}

// The actual bytes are left unset, so the comparison runs against nothing: the four bytes of
// "a()\n" are expected, 0 are seen, and the first difference is at byte 0. The remark supplies the
// detail's first line, ahead of that comparison.
Difference trace_without_file() {
    return {.level = Level::required,
            .aspect = Aspect::trace,
            .run = RunName::traced,
            .notes = {Remark::no_trace_file},
            .compared = Compared::bytes,
            .expected = "a()\n"};
}

Difference timeout() {
    // These values go by position, so a field put among the first five of Difference would shift
    // them.
    Difference found{Level::required, Aspect::time, RunName::with_file, {Remark::time_limit}, true};
    // The limit in the brief, "timed out after 10 s", comes from this ending. No kind of
    // comparison is set, so the expected and actual texts stay empty.
    found.ended = RunEnd::timed_out_after(std::chrono::seconds(10));
    return found;
}

// Takes the finding by value and hands it back changed, so a table row can wrap another builder's
// result in a single expression. The stderr becomes a detail line of its own, with its newline
// escaped.
Difference from_later_run(Difference found, std::string err) {
    found.later_stderr = std::move(err);
    return found;
}

// The trace's first call that differs: a long string argument is cut on the program's line.
Difference call_differs() {
    // Forty characters are enough for the brief to cut the argument. The calls differ only in a
    // "b" after the last "a", so both look alike in the brief and only the detail, which gives
    // them in full, shows the difference.
    std::string line(40, 'a');
    qel::CallDifference call;
    call.kind = qel::CallDifference::Kind::call;
    // Calling front() relies on calls_of finding at least one call in the text, so the text must
    // stay a complete call with its newline.
    call.expected = qel::calls_of("print(\"" + line + "\")\n").front();
    call.actual = qel::calls_of("print(\"" + line + "b\")\n").front();
    return {.level = Level::required,
            .aspect = Aspect::trace,
            .run = RunName::traced,
            .notes = {qel::CallDiffers{call}}};
}

// Sets only what surrounds an integer: "<" and ">" make -1 read "<-1>". Two empty strings leave -1
// as "-1", a base on which another form can be set alone.
qel::OutputForms int_form(std::string prefix, std::string suffix) {
    qel::OutputForms forms;
    forms.int_prefix = std::move(prefix);
    forms.int_suffix = std::move(suffix);
    return forms;
}

// The sign changes 1 to "+1" but leaves -1 as it is, which is why the expected wording for this
// form has to show both numbers.
qel::OutputForms with_plus_sign(qel::OutputForms forms) {
    forms.plus_sign = true;
    return forms;
}

// Table-driven: each row pairs a hand-built finding with the five texts it must give, and the loop
// at the end puts every row through the five wording functions.
TEST(FindingText, WordsEachKindOfFindingFromItsFacts) {
    // The length must be given: the first byte is NUL, so construction from the literal alone
    // would stop there and give an empty string, which means an empty file here.
    const std::string minusone_record("\0\xff\xff\xff\xff", 5);
    const std::string status_byte(1, '\0');
    // Rows are filled by position, and the last five members are all strings, so two texts in the
    // wrong order would still compile and show up only as failed expectations.
    const struct {
        const char *what_it_shows;
        Difference found;
        std::string what, brief, detail, expected, actual;
    } cases[] = {
        {"a signal where a status was expected: the heading tells how it ended",
         status(Level::required, 0, RunEnd::killed_by(11)), "exit status",
         "killed by signal 11 (Segmentation fault)", "    expected exit status 0\n", "exit status 0",
         "killed by signal 11 (Segmentation fault)"},
        {"another status than ours, in a later run, with its stderr",
         from_later_run(status(Level::reference, 70, RunEnd::exited_with(3), RunName::traced), "qelrt: m\n"),
         "exit status when traced", "exit status 3 (ours 70)",
         "    expected exit status 70 (ours), got exit status 3\n    its stderr: \"qelrt: m\\n\"\n",
         "exit status 70", "exit status 3"},
        {"a success where any failure was expected",
         status(Level::required, std::nullopt, RunEnd::exited_with(0), RunName::without_file),
         "exit status without QEL_RESULT_FILE", "exit status 0",
         "    expected a failure (an exit status other than 0, or a signal), got exit status 0\n",
         "a failure (an exit status other than 0, or a signal)", "exit status 0"},
        {"a timeout", timeout(), "time", "timed out after 10 s", "    the limit is set with --timeout\n", "",
         ""},
        {"records accepted and no file", records(Level::required, {"", minusone_record}, std::nullopt),
         "result record", "result record",
         "    expected an empty file or 00 ff ff ff ff (5 bytes), got no file\n",
         "an empty file or 00 ff ff ff ff (5 bytes)", "no file"},
        {"another record than ours", records(Level::reference, {status_byte}, ""), "result record",
         "result file empty (ours 00)", "    expected 00 (1 byte), got an empty file\n", "00 (1 byte)",
         "an empty file"},
        {"no record where ours has one", records(Level::reference, {status_byte, ""}, std::nullopt),
         "result record", "result file missing (ours 00 or empty)",
         "    expected 00 (1 byte) or an empty file, got no file\n", "00 (1 byte) or an empty file",
         "no file"},
        {"printint's form not ours",
         {Level::reference,
          Aspect::standard_output,
          RunName::with_file,
          {qel::FormNotOurs{qel::Form::integer, int_form("<", ">")}}},
         "stdout",
         "printint writes -1 as \"<-1>\" (ours \"-1\")",
         "    printint writes -1 as \"<-1>\" (ours \"-1\")\n",
         "",
         ""},
        {"printint's plus sign, which -1 alone does not show",
         {Level::reference,
          Aspect::standard_output,
          RunName::with_file,
          {qel::FormNotOurs{qel::Form::integer, with_plus_sign(int_form("", ""))}}},
         "stdout",
         "printint writes -1 as \"-1\" and 1 as \"+1\" (ours \"-1\" and \"1\")",
         "    printint writes -1 as \"-1\" and 1 as \"+1\" (ours \"-1\" and \"1\")\n",
         "",
         ""},
        {"the trace file missing", trace_without_file(), "trace", "trace",
         "    no trace file was written\n"
         "    first difference at byte 0 (line 1); 4 bytes expected, 0 bytes seen\n"
         "    expected:\n    > 1 \"a()\\n\"\n    actual:\n    > 1 (no such line)\n",
         "a()\n", ""},
        {"the first call that differs", call_differs(), "trace",
         "print(\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...), expected print(\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...)",
         "    print(\"" + std::string(40, 'a') + "b\"), expected print(\"" + std::string(40, 'a') + "\")\n",
         "", ""},
        {"the console call whose output differs",
         {Level::required,
          Aspect::standard_output,
          RunName::with_file,
          {qel::OutputOfCall{"println(\"\")", 63, "\n", "-"}}},
         "stdout",
         "println(\"\") should write \"\\n\" at byte 63 of stdout, which holds \"-\"",
         "    println(\"\") should write \"\\n\" at byte 63 of stdout, which holds \"-\"\n",
         "",
         ""},
        {"the trace's ending alone",
         {Level::reference, Aspect::trace_ending, RunName::traced},
         "trace",
         "trace ending",
         "",
         "",
         ""},
        {"a message not ours", {Level::reference, Aspect::standard_error}, "stderr", "message", "", "", ""},
        {"a file made without a result file",
         {Level::required, Aspect::file_made, RunName::without_file, {qel::StrayFile{"result"}}},
         "file made without QEL_RESULT_FILE",
         "file made",
         "    result\n",
         "",
         ""},
        {"an outcome accepted besides ours, told against ours",
         {Level::reference,
          Aspect::outcome,
          RunName::with_file,
          {qel::OtherOutcome{"readline keeps the \\r",
                             {status(Level::required, 0, RunEnd::exited_with(3)),
                              records(Level::required, {status_byte}, "")}}}},
         "outcome",
         "readline keeps the \\r",
         "    readline keeps the \\r; against ours:\n"
         "      exit status: expected exit status 0, got exit status 3\n"
         "      result record: expected 00 (1 byte), got an empty file\n",
         "",
         ""},
        {"the program missing",
         {Level::required, Aspect::program, RunName::with_file, {qel::MissingProgram{"programs/minusone"}}},
         "program",
         "program",
         "    programs/minusone does not exist\n",
         "",
         ""},
    };
    // EXPECT rather than ASSERT lets the remaining texts and rows be checked after a mismatch; the
    // row's description in the message tells which one failed.
    for (const auto &c : cases) {
        // The run shows up as a suffix, as in "exit status when traced" or "exit status without
        // QEL_RESULT_FILE"; a run with the file adds none, and a trace finding stays plain "trace"
        // even for the traced run.
        EXPECT_EQ(qel::what_text(c.found), c.what) << c.what_it_shows;
        // For a status or a record, a reference finding sets our value beside the program's, as in
        // "exit status 3 (ours 70)", while a required one leaves ours out.
        EXPECT_EQ(qel::brief_text(c.found), c.brief) << c.what_it_shows;
        // Detail lines are indented by four spaces and end in a newline, and the findings nested
        // in another outcome by six. A finding with nothing to add, such as the trace's ending
        // alone, gives an empty string.
        EXPECT_EQ(qel::detail_text(c.found), c.detail) << c.what_it_shows;
        // The bare value, without the "(ours)" that the detail adds: "exit status 70" where the
        // detail says "expected exit status 70 (ours)".
        EXPECT_EQ(qel::expected_text(c.found), c.expected) << c.what_it_shows;
        // An empty string can also come from a real comparison: the missing trace file has "a()\n"
        // as its expected text and nothing as its actual one.
        EXPECT_EQ(qel::actual_text(c.found), c.actual) << c.what_it_shows;
    }
}

}  // namespace
