// Which runtime the programs run against: for each of libqelrt.so.1, libtty.so.1 and
// libtext.so.1, the one in a user's directory or ours.  Each library taken from the
// directory is checked before anything runs (an ELF shared object, the SONAME the
// programs need, every operation they call), the environment of a run is built so
// that nothing of the user's shell changes what is loaded, and each program is asked
// of the dynamic linker where it really loads every library from.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

// A runtime that cannot serve: one line, naming the library and what is wrong.
struct RuntimeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct LibraryChoice {
    std::string soname;               // "libtty.so.1"
    std::string name;                 // "libtty"
    std::filesystem::path directory;  // where it must be loaded from
    bool from_user = false;
    // A libtty or libtext of the user's that lacks the mark of ours, beside our libqelrt:
    // its strings are not ours, so our libraries read them safely before use.
    bool strings_read_safely = false;
};

struct RuntimeSelection {
    std::optional<std::filesystem::path> user_dir;
    std::vector<LibraryChoice> libraries;  // libqelrt, libtty, libtext, in that order
    // To set (or, without a value, unset) in every run: LD_LIBRARY_PATH, LD_PRELOAD.
    std::map<std::string, std::optional<std::string>> environment;
    std::vector<std::string> dropped;              // variables of the tool's own environment not passed on
    std::vector<std::filesystem::path> preloaded;  // --preload: libraries every run preloads, in order
    // Files in user_dir named like a library that comes from ours but not by its SONAME
    // ("libtty.so", "libtty.so.2"): likely meant to be used, and not used.
    std::vector<std::string> look_alikes;

    // "runtime: libqelrt from DIR, libtty and libtext ours", then what follows from
    // someone else's libraries: "; strings of libtext from DIR are read safely before use"
    std::string description() const;
};

// A --preload value: the library's absolute path.  Throws RuntimeError when it is no
// regular file or its path cannot be given to LD_PRELOAD.
std::filesystem::path preload_library(const std::string &value);

// Makes every run of the selection preload the libraries, in order, and the runtime line
// name them.
void preload_in_runs(RuntimeSelection &selection, const std::vector<std::filesystem::path> &libraries);

// A --runtime value as messages and the runtime line name it: absolute, or as given
// where it cannot be made so (an empty one).
std::filesystem::path runtime_dir_named(const std::string &value);

// The three libraries the programs may need, by SONAME.
const std::vector<std::string> &runtime_sonames();

// Throws RuntimeError when a library in user_dir cannot serve the programs (or the
// directory holds none of the three, or, when strict, lacks one that the programs
// need), or user_dir names no directory; std::runtime_error when a file cannot be read.
// The runs load the libraries from user_dir resolved once, links followed, so that a
// name that means another directory in each process (/proc/self/cwd) cannot let ours
// stand in.
RuntimeSelection select_runtime(const std::optional<std::filesystem::path> &user_dir,
                                const std::filesystem::path &our_dir,
                                const std::vector<std::filesystem::path> &programs, bool strict = false);

// Throws RuntimeError when the dynamic linker, in the selection's environment, would
// load a runtime library of the program from anywhere else than the selection says,
// could not find one, or would leave an operation undefined.  A program for another
// machine is asked through `emulator` (the runs' wrapper, such as qemu-user).
void verify_loading(const RuntimeSelection &selection, const std::filesystem::path &program,
                    const std::vector<std::string> &emulator = {});

// The runtime libraries a program names, in its order: "libqelrt.so.1 libtty.so.1".
std::vector<std::string> runtime_libraries_of(const std::filesystem::path &program);

}  // namespace qel
