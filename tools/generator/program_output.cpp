/*
 * Reads the log in one pass, consuming it from the front: a letter names the entry, and
 * number_until takes the number that follows a T or an I. The first entry that does not parse
 * discards the whole log, so a caller never gets part of one.
 */
#include "program_output.h"

#include <charconv>

namespace qel::generator {

namespace {

// The number at the start of text, up to `end`, which is consumed too.
std::optional<long long> number_until(std::string_view &text, char end) {
    long long value = 0;
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end character must be there, so a number cut off by the end of the log fails. From
    // "12:ab", 12 is returned and "ab" is left.
    if (parsed.ec != std::errc() || parsed.ptr == text.data() + text.size() || *parsed.ptr != end)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(parsed.ptr - text.data()) + 1);
    return value;
}

}  // namespace

std::optional<ProgramOutput> read_output_log(std::string_view log) {
    using Kind = Segment::Kind;
    ProgramOutput output;
    while (!log.empty()) {
        char entry = log.front();
        log.remove_prefix(1);
        if (entry == 'T') {
            std::optional<long long> length = number_until(log, ':');
            // A text longer than what is left is refused, not shortened.
            if (!length || *length < 0 || static_cast<std::size_t>(*length) > log.size()) return std::nullopt;
            output.segments.push_back(
                {Kind::text, std::string(log.substr(0, static_cast<std::size_t>(*length))), 0});
            log.remove_prefix(static_cast<std::size_t>(*length));
        } else if (entry == 'I') {
            std::optional<long long> value = number_until(log, ';');
            if (!value) return std::nullopt;
            output.segments.push_back({Kind::integer, "", static_cast<int>(*value)});
        } else if (entry == 'N') {
            output.segments.push_back({Kind::line_end, "", 0});
        } else if (entry == 'R') {
            // After a text and an integer this records 2.
            output.readlines.push_back(output.segments.size());
        } else if (entry == 'X') {
            output.reached_ending = true;
        } else {
            return std::nullopt;
        }
    }
    return output;
}

}  // namespace qel::generator
