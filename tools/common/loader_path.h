// Paths handed to the dynamic linker in LD_LIBRARY_PATH and LD_PRELOAD, which split
// their value at some characters and expand others ($ORIGIN, $LIB): a path that holds
// one of them would name other directories than it says.  A line feed would also break
// the lines of the loader's own listing.
#pragma once

#include <string>
#include <string_view>

namespace qel {

// Why the path cannot be given to the dynamic linker as one item of a list split at
// `separators`; empty when it can.
inline std::string loader_path_problem(std::string_view path, std::string_view separators) {
    for (char c : path) {
        if (c == '\n') return "its name holds a line feed";
        if (c == '$') return "its name holds '$', which the dynamic linker expands";
        if (separators.find(c) != std::string_view::npos) {
            std::string shown = c == ' ' ? "a blank" : std::string("'") + c + "'";
            return "its name holds " + shown + ", which the dynamic linker takes for a separator";
        }
    }
    return "";
}

inline constexpr std::string_view library_path_separators = ":;";
inline constexpr std::string_view preload_separators = ": ";

}  // namespace qel
