// Where the suite's pieces lie, found from the location of the running tool, so that
// the build tree and any install prefix (moved or not) work alike.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace qel {

inline std::filesystem::path own_directory() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

inline std::filesystem::path default_program_dir() { return own_directory() / QEL_BIN_TO_PROGRAMS; }
inline std::filesystem::path default_expected_dir() { return own_directory() / QEL_BIN_TO_EXPECTED; }
inline std::filesystem::path default_library_dir() { return own_directory() / QEL_BIN_TO_LIBRARIES; }
inline std::filesystem::path default_tracer_library() {
    return own_directory() / QEL_BIN_TO_TRACER / "libqeltrace.so";
}

}  // namespace qel
