/*
 * Chooses the cases of a run from the full list of names. The options fill a NameSelection, a
 * report of an earlier run may then add the names that failed, and select_names applies the
 * patterns first and the exclusions after. A pattern that matches nothing is an error with
 * suggestions of similar names, while a selection that ends up empty is judged separately by
 * require_cases. The steps depend on that order, since each reads what the one before it stored in
 * the selection.
 */
#include "name_selection.h"

#include <fnmatch.h>

#include <algorithm>
#include <regex>

#include "command_line.h"
#include "escape.h"
#include "failed_cases.h"

namespace qel {

namespace {

// The Levenshtein distance: the fewest insertions, deletions and replacements that turn one text
// into the other, at a cost of 1 each. One row of the table is kept and overwritten; "lst" against
// "list" gives 1.
std::size_t edit_distance(const std::string &a, const std::string &b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old value is saved before it is overwritten, as it is the diagonal neighbour of
            // the next column.
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string or_list(const std::vector<std::string> &names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names read "a, b or c" and two read "a or b".
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + visible_inline(names[i]);
    }
    return text;
}

// An expression may match anywhere in the name unless it is anchored. Each is compiled anew for
// every name, and a malformed one would throw std::regex_error here, which is why the options
// check them on entry.
bool found_by_any(const std::string &name, const std::vector<std::string> &expressions) {
    return std::any_of(expressions.begin(), expressions.end(), [&](const std::string &expression) {
        return std::regex_search(name, std::regex(expression));
    });
}

// One reason is enough to leave a name out. Several --filter expressions widen the choice, since
// one match suffices, while -E, --filter-out and --failed-from each narrow it further.
bool excluded(const std::string &name, const NameSelection &selection) {
    bool by_pattern = std::any_of(selection.excluded.begin(), selection.excluded.end(),
                                  [&](const std::string &pattern) { return name_matches(pattern, name); });
    bool filtered = !selection.filters.empty() && !found_by_any(name, selection.filters);
    // The list counts only when a report was named, and read_failed_cases must have filled it by
    // then, or every name would be left out.
    bool not_failed = selection.failed_from && std::find(selection.failed.begin(), selection.failed.end(),
                                                         name) == selection.failed.end();
    return by_pattern || filtered || not_failed || found_by_any(name, selection.filters_out);
}

}  // namespace

// The handlers hold references to `selection` and its lists, so it must outlive the returned
// options and stay where it is.
std::vector<OptionSpec> selection_options(NameSelection &selection, const std::string &noun,
                                          const std::string &tool) {
    auto adding = [](std::vector<std::string> &list, const char *option) {
        return
            [&list, option](const std::string &value) { list.push_back(regular_expression(option, value)); };
    };
    return {
        {{"-E"},
         true,
         [&selection](const std::string &value) { selection.excluded.push_back(value); },
         {"PATTERN", "leave out the " + noun + " that the shell-style PATTERN matches (repeatable)"}},
        {{"--filter"},
         true,
         adding(selection.filters, "--filter"),
         {"REGEX", "only the " + noun + " whose name the regular expression REGEX finds (repeatable: any)"}},
        {{"--filter-out"},
         true,
         adding(selection.filters_out, "--filter-out"),
         {"REGEX", "leave out the " + noun + " whose name REGEX finds (repeatable)"}},
        {{"--failed-from"},
         true,
         [&selection](const std::string &value) { selection.failed_from = value; },
         {"REPORT", "only the cases that failed in REPORT, an earlier --json report of " + tool}},
        {{"--allow-empty"},
         false,
         [&selection](const std::string &) { selection.allow_empty = true; },
         {"", "a selection that leaves no case is no error: the run passes"}},
    };
}

// Call this once all options are read: `allow_empty` may be set after --failed-from on the command
// line, and it decides whether a report without failures is an error.
void read_failed_cases(NameSelection &selection, const std::string &tool) {
    if (selection.failed_from)
        selection.failed = failed_cases(*selection.failed_from, tool, selection.allow_empty);
}

// Compiles the text only to check it and returns it unchanged, turning a syntax error into a
// UsageError that names the option.
std::string regular_expression(const std::string &option, const std::string &text) {
    try {
        std::regex checked(text);
    } catch (const std::regex_error &error) {
        throw UsageError(option + ": '" + text + "' is not a regular expression: " + error.what());
    }
    return text;
}

// A name without a dot is its own group, because substr then takes the whole of it.
std::string group_of(const std::string &name) { return name.substr(0, name.find('.')); }

// A pattern may match the full name or the group alone, so "io" selects "io.read" and "io.write"
// without a star. The -E patterns follow the same rule.
bool name_matches(const std::string &pattern, const std::string &name) {
    return fnmatch(pattern.c_str(), name.c_str(), 0) == 0 ||
           fnmatch(pattern.c_str(), group_of(name).c_str(), 0) == 0;
}

std::string unknown_name(const std::string &name, const std::vector<std::string> &all,
                         const std::string &noun) {
    std::string text = "no " + noun + " matches '" + visible_inline(name) + "'";
    std::vector<std::string> names = all;
    for (const auto &each : all) {
        // Groups are valid patterns, so they join the candidates, each once and only where they
        // differ from the name.
        if (group_of(each) != each && std::find(names.begin(), names.end(), group_of(each)) == names.end())
            names.push_back(group_of(each));
    }
    auto near = nearest_names(name, names);
    return near.empty() ? text + " (--list shows them)" : text + "; did you mean " + or_list(near) + "?";
}

std::vector<std::string> select_names(const std::vector<std::string> &all, const NameSelection &selection,
                                      const std::string &noun) {
    // Without patterns every name starts as chosen; with them, none does.
    std::vector<bool> chosen(all.size(), selection.patterns.empty());
    std::vector<std::size_t> order;  // the indices as the patterns chose them
    for (const auto &pattern : selection.patterns) {
        bool matched = false;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!name_matches(pattern, all[i])) continue;
            // A name matched by several patterns is entered once, at the place its first match
            // gave it.
            if (!chosen[i]) order.push_back(i);
            chosen[i] = matched = true;
        }
        // This is judged before the exclusions, so a pattern whose cases are all left out later is
        // not reported as unknown.
        if (!matched) throw UsageError(unknown_name(pattern, all, noun));
    }
    // Rebuilds the order from the flags, so names come out as they stand in `all`. For "b" and
    // "a", given in that sequence, only `in_pattern_order` keeps the cases of "b" in front.
    if (!selection.in_pattern_order || selection.patterns.empty()) {
        order.clear();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (chosen[i]) order.push_back(i);
        }
    }
    std::vector<std::string> names;
    for (std::size_t i : order) {
        if (!excluded(all[i], selection)) names.push_back(all[i]);
    }
    return names;
}

// The message repeats the patterns and options that narrowed the choice, written as on a command
// line, so the user sees which of them left nothing.
void require_cases(std::size_t chosen, const NameSelection &selection, const std::string &noun) {
    if (chosen != 0 || selection.allow_empty) return;
    std::string asked;
    for (const auto &pattern : selection.patterns) asked += (asked.empty() ? "'" : " '") + pattern + "'";
    auto add = [&](const char *option, const std::vector<std::string> &words) {
        for (const auto &word : words)
            asked += (asked.empty() ? "" : " ") + std::string(option) + "'" + word + "'";
    };
    add("-E ", selection.excluded);
    add("--filter ", selection.filters);
    add("--filter-out ", selection.filters_out);
    if (selection.failed_from) add("--failed-from ", {selection.failed_from->string()});
    std::string chose = asked.empty() ? "the run" : asked;
    throw UsageError(chose + " leaves no " + noun + " to run (--allow-empty lets an empty run pass)");
}

std::vector<std::string> nearest_names(const std::string &name, const std::vector<std::string> &all) {
    std::size_t limit = std::max<std::size_t>(2, name.size() / 3);
    std::size_t best = limit + 1;
    std::vector<std::string> near;
    for (const auto &candidate : all) {
        std::size_t distance = edit_distance(name, candidate);
        if (distance < best) {
            // A closer candidate discards those found so far; equally close ones are all kept, in
            // the order of `all`.
            best = distance;
            near.clear();
        }
        if (distance == best) near.push_back(candidate);
    }
    return near;
}

}  // namespace qel
