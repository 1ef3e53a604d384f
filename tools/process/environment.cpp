/*
 * Builds the environment block for a child: the inherited variables, with changes applied by name
 * and, for a nonzero run, a variable holding its number. A cache shared by the process keeps the
 * inherited part sorted, and a single pass merges the changes into it. Until the final text is
 * written, entries are only views into the cache, the changes or local strings, so these must
 * outlive that step.
 */
#include "environment.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#include "strays.h"

namespace qel {

namespace {

// Owns no text: both views point into a string held elsewhere.
struct Entry {
    std::string_view name;
    std::string_view value;
};

// The inherited variables by name, the last of each name kept.
std::vector<Entry> sorted_entries(const std::vector<std::string> &inherited) {
    std::vector<Entry> entries;
    entries.reserve(inherited.size());
    for (const std::string &text : inherited) {
        auto equals = text.find('=');
        if (equals != std::string::npos) {
            std::string_view view = text;
            entries.push_back({view.substr(0, equals), view.substr(equals + 1)});
        }
    }
    // The stable sort keeps equal names in their inherited order, and unique keeps the first of a
    // group, hence the reversals: A=1, B=2, A=3 sorts to A=1, A=3, B=2, and ends as A=3, B=2.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.name < b.name; });
    auto last_of_each = [](const Entry &a, const Entry &b) { return a.name == b.name; };
    std::reverse(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end(), last_of_each), entries.end());
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// The tool's environment rarely changes between runs, so the last one seen is kept,
// copied and sorted, and sorted again only when its text differs.
class SortedCache {
  public:
    // The sorted entries of `inherited` (null: none), valid while the lock is held.
    const std::vector<Entry> &entries_of(char *const *inherited, const std::unique_lock<std::mutex> &) {
        if (!holds(inherited)) {
            copies_.clear();
            for (char *const *at = inherited; at != nullptr && *at != nullptr; ++at)
                copies_.emplace_back(*at);
            // Sorted only once all copies are made, since the entries view their text and a
            // growing vector may move its strings.
            sorted_ = sorted_entries(copies_);
        }
        return sorted_;
    }
    std::mutex &mutex() { return mutex_; }

  private:
    bool holds(char *const *inherited) const {
        std::size_t i = 0;
        for (char *const *at = inherited; at != nullptr && *at != nullptr; ++at, ++i) {
            // This catches a longer or changed environment; the check after the loop catches a
            // shorter one.
            if (i == copies_.size() || copies_[i] != *at) return false;
        }
        return i == copies_.size();
    }

    std::mutex mutex_;
    std::vector<std::string> copies_;
    std::vector<Entry> sorted_;
};

SortedCache &sorted_cache() {
    static SortedCache cache;
    return cache;
}

// The inherited entries and the set changes, merged by name; a change wins.
std::vector<Entry> merged(const std::vector<Entry> &inherited, const Environment::Changes &changes) {
    std::vector<Entry> result;
    result.reserve(inherited.size() + changes.size());
    auto from = inherited.begin();
    // Needs both sides in ascending name order. Inherited A and C with B set and C unset give A
    // and B: A is copied, B added, and C skipped with nothing put in its place.
    for (const auto &[name, value] : changes) {
        for (; from != inherited.end() && from->name < name; ++from) result.push_back(*from);
        if (from != inherited.end() && from->name == name) ++from;
        if (value) result.push_back({name, *value});
    }
    result.insert(result.end(), from, inherited.end());
    return result;
}

}  // namespace

Environment::Environment(char *const *inherited, const Changes &changes, unsigned long run) {
    // Held to the end of the constructor, because another thread's call could replace the cached
    // strings that the entries still view.
    std::unique_lock lock(sorted_cache().mutex());
    std::vector<Entry> entries = merged(sorted_cache().entries_of(inherited, lock), changes);
    // Declared outside the branch because the entry pushed there views it until the text is built.
    std::string number = std::to_string(run);
    if (run != 0) {
        // An inherited run variable goes first, so the child sees just one, with this run's
        // number.
        std::erase_if(entries, [](const Entry &entry) { return entry.name == run_variable; });
        entries.push_back({run_variable, number});
    }
    std::size_t size = 0;
    // The 2 is for the equals sign and the closing null: A=1 takes 4 bytes.
    for (const auto &entry : entries) size += entry.name.size() + entry.value.size() + 2;
    text_.reserve(size);
    // Offsets are noted first and made into pointers only when the text is complete, so no growth
    // of it can leave a pointer behind.
    std::vector<std::size_t> starts;
    starts.reserve(entries.size());
    for (const auto &entry : entries) {
        starts.push_back(text_.size());
        text_.append(entry.name);
        text_.push_back('=');
        text_.append(entry.value);
        text_.push_back('\0');
    }
    pointers_.reserve(entries.size() + 1);
    for (std::size_t start : starts) pointers_.push_back(text_.data() + start);
    pointers_.push_back(nullptr);
}

// Leaves out the closing null pointer, from which no string can be made.
std::vector<std::string> Environment::entries() const { return {pointers_.begin(), pointers_.end() - 1}; }

}  // namespace qel
