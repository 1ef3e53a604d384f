/*
 * Reads a text of case names and classes into a map, writes such text from a run, and tells how a
 * run's classes differ from the map's. The map comes from read_baseline or from reference_classes;
 * standings then sets each case's expected class beside its actual one, and baseline_report turns
 * the failing pairs into lines. Cases, results and standings are matched by index, so the vectors
 * must run in the same order, while the baseline is matched by name.
 */
#include "baseline.h"

#include <algorithm>

#include "escape.h"
#include "file_bytes.h"

namespace qel {

namespace {

// The whole file, read only when it is a regular file within the limit: a FIFO or a
// device is refused, never waited on.
std::string bounded_contents(const std::filesystem::path &file) {
    try {
        return read_file(file, most_baseline_bytes);
    } catch (const std::runtime_error &error) {
        throw BaselineError(error.what());
    }
}

// A carriage return counts as blank so that a line ending in CR LF still gives the class "clean"
// without the CR.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::optional<Verdict> verdict_named(const std::string &name) {
    for (Verdict verdict : all_verdicts) {
        if (name == verdict_name(verdict)) return verdict;
    }
    return std::nullopt;
}

std::string class_list() {
    std::string list;
    for (Verdict verdict : all_verdicts)
        list += (list.empty() ? "" : ", ") + std::string(verdict_name(verdict));
    return list;
}

// One line, its blanks around trimmed; false for a line with nothing to read.
bool read_line(const std::string &line, std::string &name, std::string &class_name) {
    std::size_t start = 0, end = line.size();
    while (start < end && is_blank(line[start])) ++start;
    while (end > start && is_blank(line[end - 1])) --end;
    // The empty range is tested first, since line[start] lies outside the trimmed text then. A '#'
    // opens a comment only as the first character that is not blank.
    if (start == end || line[start] == '#') return false;
    std::size_t name_end = start;
    while (name_end < end && !is_blank(line[name_end])) ++name_end;
    std::size_t class_start = name_end;
    while (class_start < end && is_blank(line[class_start])) ++class_start;
    name = line.substr(start, name_end - start);
    // The class is all that is left, blanks within it too: "x clean y" gives "clean y", which must
    // then match a verdict's name as a whole.
    class_name = line.substr(class_start, end - class_start);
    return true;
}

}  // namespace

Baseline read_baseline(const std::filesystem::path &file) {
    Baseline baseline{file.string(), {}, "baseline", {}};
    std::string bytes = bounded_contents(file);
    std::size_t number = 0;
    for (std::size_t start = 0; start < bytes.size(); ++number) {
        // Without a final line feed find gives npos, and min brings that down to the size, so the
        // last line is still read.
        std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        auto malformed = [&](const std::string &why) {
            return BaselineError(file.string() + ":" + std::to_string(number + 1) + ": " + why);
        };
        std::string name, class_name;
        if (line.find('\0') != std::string::npos) throw malformed("a NUL byte");
        if (!read_line(line, name, class_name)) continue;
        std::optional<Verdict> verdict = verdict_named(class_name);
        if (!verdict)
            throw malformed("expected a case and its class (" + class_list() + "), found " + visible(line));
        // emplace leaves an existing entry alone and reports false, so a second line for a name is
        // refused even when its class is the same.
        if (!baseline.classes.emplace(name, *verdict).second) throw malformed(name + " is listed twice");
    }
    return baseline;
}

std::string baseline_text(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results) {
    // Names of 3 and 5 characters give a width of 5, hence 4 and 2 blanks after them: two at
    // least, so that read_line can split the line again.
    std::size_t width = 0;
    for (const ProbeCase &probe : cases) width = std::max(width, probe.name.size());
    std::string text = "# qelprobe baseline: a case and its class a line (" + class_list() + ")\n";
    for (std::size_t i = 0; i < cases.size(); ++i)
        text += cases[i].name + std::string(width + 2 - cases[i].name.size(), ' ') +
                verdict_name(results[i].verdict) + "\n";
    return text;
}

const char *Standing::change() const {
    if (!fails()) return "";
    if (!expected) return "new";
    if (*expected == Verdict::clean) return "regression";
    // Reached only with an expected class that is not clean, so a clean verdict here differs for
    // the better; it still counts as failing until the baseline is renewed.
    if (verdict == Verdict::clean) return "improvement";
    return "change";
}

std::vector<Standing> standings(const Baseline *baseline, const std::vector<ProbeCase> &cases,
                                const std::vector<ProbeResult> &results) {
    std::vector<Standing> all;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Standing standing{std::nullopt, results[i].verdict};
        if (baseline != nullptr) {
            auto found = baseline->classes.find(cases[i].name);
            if (found != baseline->classes.end()) standing.expected = found->second;
        }
        all.push_back(standing);
    }
    return all;
}

Baseline reference_classes(const std::string &runtime_dir, const std::vector<ProbeCase> &cases,
                           const std::vector<ProbeResult> &results) {
    Baseline baseline{runtime_dir, "", "reference runtime", {}};
    for (std::size_t i = 0; i < cases.size() && i < results.size(); ++i)
        baseline.classes.emplace(cases[i].name, results[i].verdict);
    return baseline;
}

std::string renew_line(const std::string &renew_command) {
    return "renew the baseline with: " + renew_command + "\n";
}

std::string baseline_report(const Baseline &baseline, const std::vector<ProbeCase> &cases,
                            const std::vector<Standing> &standings, const std::vector<ProbeCase> &all_cases) {
    std::size_t width = 0;
    for (const ProbeCase &probe : cases) width = std::max(width, probe.name.size());
    std::string lines;
    int changed = 0;
    bool improved = false;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Standing &standing = standings[i];
        if (!standing.fails()) continue;
        ++changed;
        std::string change = standing.change();
        improved = improved || change == "improvement";
        std::string was = standing.expected
                              ? std::string(verdict_name(*standing.expected)) + " in the " + baseline.kind
                              : "not in the " + baseline.kind;
        // The longest word, "improvement", has 11 letters and leaves one blank of the 12; a word
        // of more than 12 would make the unsigned difference wrap round.
        lines += "  " + change + std::string(12 - change.size(), ' ') + cases[i].name +
                 std::string(width + 2 - cases[i].name.size(), ' ') + verdict_name(standing.verdict) + ", " +
                 was + "\n";
    }
    for (const auto &entry : baseline.classes) {
        const std::string &name = entry.first;
        // Looked up among all cases, not the compared ones, so a name left out of this run is not
        // called unknown.
        bool known = std::any_of(all_cases.begin(), all_cases.end(),
                                 [&](const ProbeCase &probe) { return probe.name == name; });
        if (!known) lines += "  unknown     " + name + ": in the baseline, not a case of this probe\n";
    }
    if (improved && !baseline.renew_command.empty()) lines += "  " + renew_line(baseline.renew_command);
    std::string head = baseline.kind + " " + baseline.source + ": ";
    if (changed == 0) return head + "every class as in the " + baseline.kind + "\n" + lines;
    return head + std::to_string(changed) + (changed == 1 ? " case differs\n" : " cases differ\n") + lines;
}

}  // namespace qel
