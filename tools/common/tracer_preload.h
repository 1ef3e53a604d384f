// How a run preloads the tracer library.  LD_PRELOAD splits its value at blanks and
// colons, with no way to escape either, so a library whose path holds a blank (an
// install under "/opt/my tools") would never load.  Such a library is preloaded by its
// file name alone and found through its folder, put first on LD_LIBRARY_PATH, which
// splits only at colons and semicolons.  That folder must hold nothing else the
// programs could load: the suite's own tracer lies alone in a folder of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "escape.h"
#include "loader_path.h"

namespace qel {

struct TracerPreload {
    std::string preload;                      // the value of LD_PRELOAD
    std::optional<std::string> search_first;  // a folder to put first on LD_LIBRARY_PATH
};

// The preload of `library`, by its path when LD_PRELOAD can take it, else (when
// `alone_in_its_folder`) by its name through its folder.  Throws std::runtime_error
// saying why the dynamic linker cannot be given it in either way.
inline TracerPreload tracer_preload(const std::filesystem::path &library, bool alone_in_its_folder) {
    std::string path = library.string();
    std::string why = loader_path_problem(path, preload_separators);
    if (why.empty()) return {path, std::nullopt};
    std::string folder = library.parent_path().string();
    std::string name = library.filename().string();
    if (alone_in_its_folder) {
        std::string folder_problem = loader_path_problem(folder, library_path_separators);
        std::string name_problem = loader_path_problem(name, preload_separators);
        if (folder_problem.empty() && name_problem.empty()) return {name, folder};
        if (name_problem.empty()) why = folder_problem;
    }
    throw std::runtime_error("the tracer library " + visible(path) + " cannot be preloaded: " + why);
}

// LD_LIBRARY_PATH with `folder` first, before `old` (unset or empty: nothing else).
inline std::string search_path_with(const std::string &folder, const char *old) {
    return old != nullptr && *old != '\0' ? folder + ":" + old : folder;
}

}  // namespace qel
