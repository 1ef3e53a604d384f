/*
 * Settles, for each of our three runtime libraries, whether runs load the copy in a directory the
 * user names or ours, and checks that choice twice. select_runtime compares the ELF files
 * themselves: it records one choice for each SONAME, refuses a user's library that cannot replace
 * ours, and builds the environment for the runs. preload_in_runs then changes that environment, so
 * it has to come after select_runtime and before verify_loading, which starts the dynamic linker
 * under the same environment and compares what it reports with the choices. The look-alikes and
 * dropped variables gathered on the way serve only the messages.
 */
#include "runtime_selection.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "elf_file.h"
#include "escape.h"
#include "library_note.h"
#include "loader_path.h"
#include "process.h"
#include "wrapped_command.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// The last separator goes before the final word only: three words give "a, b and c", two give "a
// and b", one stands alone and none gives an empty text.
std::string joined(const std::vector<std::string> &words, const char *last_separator = " and ") {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? last_separator : ", ") + words[i];
    return text;
}

// The whole SONAME is compared, version included, so "libtty.so.2" is not one of ours.
bool is_runtime_library(const std::string &soname) {
    const auto &all = runtime_sonames();
    return std::find(all.begin(), all.end(), soname) != all.end();
}

// Each operation that a consumer (a program, or one of our libraries kept beside the
// user's) takes from one of our libraries, with the consumers that call it.
using Calls = std::map<std::string, std::set<std::string>>;

// Symbols that come from elsewhere, such as the C library, drop out because ours does not define
// them. The reader leaves weak undefined symbols out of `undefined`, so a symbol a consumer can do
// without is not demanded of the user's library.
Calls calls_into(const ElfFile &ours, const std::vector<std::pair<std::string, ElfFile>> &consumers) {
    Calls calls;
    for (const auto &[consumer, elf] : consumers) {
        for (const auto &symbol : elf.undefined) {
            if (ours.defined.count(symbol)) calls[symbol].insert(consumer);
        }
    }
    return calls;
}

// The checks run from the broadest to the finest, so a file of the wrong kind is reported as such
// and not as one lacking symbols. The parsed file is returned so that the caller can look at its
// notes without a second read.
ElfFile check_user_library(const fs::path &file, const ElfFile &ours, const std::string &soname,
                           const Calls &calls) {
    ElfFile elf;
    try {
        elf = read_elf(file);
    } catch (const std::runtime_error &error) {
        // The reader's message starts with the file's name; this adds the option it came from and
        // turns it into the error type the other refusals here use.
        throw RuntimeError(std::string("--runtime: ") + error.what());
    }
    if (!elf.shared_object) throw RuntimeError("--runtime: " + file.string() + " is not a shared library");
    // The class is compared as well as the machine because one machine number can cover both: an
    // x32 library is EM_X86_64 but 32-bit.
    if (elf.machine != ours.machine || elf.bits != ours.bits) {
        throw RuntimeError("--runtime: " + file.string() +
                           " is built for another machine than the programs (" + std::to_string(elf.bits) +
                           "-bit, machine " + std::to_string(elf.machine) + ")");
    }
    // select_runtime found the file by its file name alone, which says nothing of the SONAME
    // recorded inside.
    if (elf.soname != soname) {
        throw RuntimeError("--runtime: " + file.string() + " has the SONAME " +
                           (elf.soname.empty() ? std::string("(none)") : elf.soname) +
                           ", the programs need " + soname);
    }
    std::vector<std::string> missing;
    std::set<std::string> callers;
    // `calls` is a map, so missing symbols are listed in name order; `callers` is a set, so a
    // program that calls several of them is named once.
    for (const auto &[symbol, consumers] : calls) {
        if (elf.defined.count(symbol)) continue;
        missing.push_back(symbol);
        callers.insert(consumers.begin(), consumers.end());
    }
    if (!missing.empty()) {
        throw RuntimeError("--runtime: " + file.string() + " does not define " + joined(missing) +
                           " (called by " + joined({callers.begin(), callers.end()}) + ")");
    }
    return elf;
}

// Both variables always get an entry, and one without a value stands for a variable that is not
// passed on. Names are added to `dropped` only where the tool's own environment held a non-empty
// value, since an empty one loses nothing worth reporting.
std::map<std::string, std::optional<std::string>> run_environment(const std::optional<fs::path> &user_dir,
                                                                  std::vector<std::string> &dropped) {
    std::map<std::string, std::optional<std::string>> environment;
    for (const char *variable : {"LD_LIBRARY_PATH", "LD_PRELOAD"}) {
        const char *value = std::getenv(variable);
        if (value != nullptr && *value != '\0') dropped.push_back(variable);
        environment[variable] = std::nullopt;
    }
    // The user's directory replaces the inherited search path and is not put in front of it, so no
    // other directory of that path can supply a library.
    if (user_dir) environment["LD_LIBRARY_PATH"] = user_dir->string();
    return environment;
}

// "libtty.so.1 => /some/dir/libtty.so.1 (0x...)", "libtty.so.1 => not found",
// "undefined symbol: char_chr	(/path/program)"
struct Loaded {
    // By SONAME. A library the linker did not find stays in the map with the literal text "not
    // found" as its path, which callers must test for before using it as a file.
    std::map<std::string, std::string> paths;
    std::vector<std::string> undefined;
};

Loaded parse_list(const std::string &listing) {
    Loaded loaded;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // One line may hold several complaints, so the search goes on after each. The 18 skipped
        // characters are the length of "undefined symbol: "; the name then ends at a tab, space or
        // parenthesis.
        for (auto at = line.find("undefined symbol: "); at != std::string::npos;
             at = line.find("undefined symbol: ", at + 1)) {
            std::string rest = line.substr(at + 18);
            loaded.undefined.push_back(rest.substr(0, rest.find_first_of("\t (")));
        }
        // Lines without an arrow, such as the one for the dynamic linker itself, name no library
        // that was searched for.
        auto arrow = line.find(" => ");
        if (arrow == std::string::npos) continue;
        std::string soname =
            line.substr(line.find_first_not_of("\t "), arrow - line.find_first_not_of("\t "));
        std::string path = line.substr(arrow + 4);
        // The address is cut at the last " (0x", so a directory with that text in its name stays
        // whole. "not found" has no address: rfind gives npos and the text is kept as it is.
        loaded.paths[soname] = path.substr(0, path.rfind(" (0x"));
    }
    return loaded;
}

// The files of a directory named like the library (its name and ".so", then anything)
// that are not its SONAME: an unversioned link, another major version, a full version.
std::vector<std::string> look_alikes_of(const fs::path &directory, const LibraryChoice &library) {
    std::vector<std::string> found;
    std::error_code error;
    // With the error code given, a directory that cannot be opened yields an empty list and no
    // exception; the list only enriches messages.
    for (const auto &entry : fs::directory_iterator(directory, error)) {
        std::string file = entry.path().filename().string();
        if (file.starts_with(library.name + ".so") && file != library.soname) found.push_back(file);
    }
    // A directory is listed in no fixed order; sorting keeps the messages the same from run to
    // run.
    std::sort(found.begin(), found.end());
    return found;
}

std::set<std::string> needed_by(const std::vector<std::pair<std::string, ElfFile>> &programs) {
    std::set<std::string> needed;
    for (const auto &[name, elf] : programs) {
        for (const auto &library : elf.needed) {
            if (is_runtime_library(library)) needed.insert(library);
        }
    }
    return needed;
}

// Under strict selection every library the programs need comes from the user's
// directory: none of ours may stand in for one that is missing there.
// The libraries whose strings our libqelrt may be handed.
bool makes_strings(const LibraryChoice &library) {
    // These are names as select_runtime cuts them from the SONAME, without ".so" and version.
    return library.name == "libtty" || library.name == "libtext";
}

// Needs `user_dir` to be set, as the message reads it; the caller tests that first. A library that
// no program needs may be absent from the directory.
void require_all_from_user(const RuntimeSelection &selection, const std::set<std::string> &needed) {
    std::vector<std::string> missing;
    for (const auto &library : selection.libraries) {
        if (!library.from_user && needed.count(library.soname)) missing.push_back(library.soname);
    }
    if (missing.empty()) return;
    std::string text = "--runtime: " + selection.user_dir->string() + " lacks " + joined(missing) +
                       ", which the programs need (--strict takes none of ours)";
    if (!selection.look_alikes.empty()) text += "; it holds " + joined(selection.look_alikes);
    throw RuntimeError(text);
}

// Through /proc and /dev a name can mean the process's own (/proc/self/cwd, /dev/fd/3):
// another directory in each run.
bool names_per_process(const fs::path &path) {
    // Normalizing first makes "/tmp/../proc/self/cwd" count as being under /proc. This works on
    // the text alone and follows no link, and a relative name never matches.
    std::string text = path.lexically_normal().string();
    return text.starts_with("/proc/") || text.starts_with("/dev/");
}

// The directory every run loads the user's libraries from, resolved once, links and all,
// so that it names the same files whatever directory a run starts in.  Where the resolved
// name cannot be handed to the dynamic linker, a link the user made to it can, unless it
// lies where names are the process's own.
fs::path resolved_runtime_dir(const fs::path &named) {
    if (named.empty()) throw RuntimeError("--runtime: an empty name names no directory");
    std::error_code error;
    fs::path resolved = fs::canonical(named, error);
    // A name that resolves to something other than a directory is reported like a missing one.
    // Other failures, such as a denied permission, keep the system's reason below.
    if (error == std::errc::no_such_file_or_directory || (!error && !fs::is_directory(resolved, error)))
        throw RuntimeError("--runtime: no directory " + named.string());
    if (error)
        throw RuntimeError("--runtime: cannot resolve " + visible(named.string()) + ": " + error.message());
    // The dynamic linker splits LD_LIBRARY_PATH at separators such as ":", so a directory called
    // "/opt/a:b" would be searched for as two.
    std::string why = loader_path_problem(resolved.string(), library_path_separators);
    if (why.empty()) return resolved;
    // The link's own name is not tested here; select_runtime tests the name as given right after
    // this returns.
    if (!names_per_process(named)) return fs::absolute(named).lexically_normal();
    throw RuntimeError("--runtime: " + visible(named.string()) + " resolves to " +
                       visible(resolved.string()) + ", which cannot be used: " + why);
}

// Which of the objects the dynamic linker loaded (the program and the libraries it
// found) names `soname` among its needed libraries: a library's own needed library that
// is missing leaves every run of the program at load.
std::string needer_of(const std::string &soname, const fs::path &program, const Loaded &loaded) {
    // The program comes first, so it is the one named when it needs the library directly.
    // Libraries follow in SONAME order, and the first match is returned; an empty result makes the
    // caller leave the needer out.
    std::vector<fs::path> objects{program};
    for (const auto &[name, path] : loaded.paths) {
        if (path != "not found") objects.push_back(path);
    }
    for (const auto &object : objects) {
        try {
            const auto needed = read_elf(object).needed;
            if (std::find(needed.begin(), needed.end(), soname) != needed.end())
                return fs::path(object).lexically_normal().string();
        } catch (const std::runtime_error &) {
            // not one the reader takes: it names nothing this check can use
        }
    }
    return "";
}

// ": qelrt.so.1: file too short" of the dynamic linker's "error while loading shared
// libraries: qelrt.so.1: file too short", or nothing where it said no such thing.
std::string loader_complaint(const std::string &err) {
    const std::string lead = "error while loading shared libraries: ";
    auto at = err.find(lead);
    if (at == std::string::npos) return "";
    std::string rest = err.substr(at + lead.size());
    return ": " + visible_inline(rest.substr(0, rest.find('\n')));
}

bool same_directory(const fs::path &file, const fs::path &directory) {
    std::error_code error;
    // The parent is taken before links are resolved: the file may itself be a link into another
    // directory, and what counts is where the linker found it. A path that cannot be resolved
    // counts as a different directory.
    fs::path a = fs::canonical(fs::absolute(file).parent_path(), error);
    if (error) return false;
    fs::path b = fs::canonical(directory, error);
    return !error && a == b;
}

}  // namespace

fs::path preload_library(const std::string &value) {
    fs::path library = runtime_dir_named(value).lexically_normal();
    // LD_PRELOAD is split at spaces as well as colons, so it is tested against separators of its
    // own.
    std::string why = loader_path_problem(library.string(), preload_separators);
    if (!why.empty())
        throw RuntimeError("--preload: " + visible(library.string()) + " cannot be used: " + why);
    std::error_code error;
    // Links are followed, so a link to a library passes; a missing file, a directory and a file
    // that cannot be examined are all refused alike.
    if (!fs::is_regular_file(library, error))
        throw RuntimeError("--preload: no library at " + visible(library.string()));
    return library;
}

// An empty list leaves LD_PRELOAD as select_runtime set it, not passed on. Otherwise the libraries
// replace that entry in the order given, as in "/a/x.so:/b/y.so".
void preload_in_runs(RuntimeSelection &selection, const std::vector<fs::path> &libraries) {
    if (libraries.empty()) return;
    std::string preload;
    for (const auto &library : libraries) preload += (preload.empty() ? "" : ":") + library.string();
    selection.environment["LD_PRELOAD"] = preload;
    selection.preloaded = libraries;
}

// Makes the name absolute without resolving links or asking whether it exists. If that fails the
// value is returned unchanged, so later checks report it.
fs::path runtime_dir_named(const std::string &value) {
    std::error_code error;
    fs::path named = fs::absolute(value, error);
    return error ? fs::path(value) : named;
}

// The order matters: select_runtime builds its choices in it and takes the first one for libqelrt.
const std::vector<std::string> &runtime_sonames() {
    static const std::vector<std::string> sonames{"libqelrt.so.1", "libtty.so.1", "libtext.so.1"};
    return sonames;
}

// With only libtty from the user this begins "runtime: libtty from DIR, libqelrt and libtext
// ours". `user_dir` is read only where some library or look-alike came from it, which
// select_runtime allows only when it is set.
std::string RuntimeSelection::description() const {
    std::vector<std::string> users, ours;
    for (const auto &library : libraries) (library.from_user ? users : ours).push_back(library.name);
    std::vector<std::string> parts;
    if (!users.empty()) parts.push_back(joined(users) + " from " + user_dir->string());
    if (!ours.empty()) parts.push_back(joined(ours) + " ours");
    std::string text = "runtime: " + joined(parts, ", ");
    if (!dropped.empty()) {
        bool preload = std::find(dropped.begin(), dropped.end(), "LD_PRELOAD") != dropped.end();
        text += " (" + joined(dropped) + " of the environment not passed on" +
                (preload ? "; --preload LIB preloads a library in every run" : "") + ")";
    }
    if (!preloaded.empty()) {
        std::vector<std::string> names;
        for (const auto &library : preloaded) names.push_back(library.string());
        text += "; preloaded: " + joined(names);
    }
    if (!look_alikes.empty()) {
        text += "; " + user_dir->string() + " also holds " + joined(look_alikes) +
                ", not named as the programs load them";
    }
    std::vector<std::string> read_safely;
    for (const auto &library : libraries) {
        if (library.strings_read_safely) read_safely.push_back(library.name);
    }
    if (!read_safely.empty())
        text += "; strings of " + joined(read_safely) + " from " + user_dir->string() +
                " are read safely before use";
    return text;
}

RuntimeSelection select_runtime(const std::optional<fs::path> &user_dir, const fs::path &our_dir,
                                const std::vector<fs::path> &programs, bool strict) {
    RuntimeSelection selection;
    selection.user_dir = user_dir;
    std::optional<fs::path> dir;
    if (user_dir) dir = resolved_runtime_dir(*user_dir);
    // The name as given is tested too, so a problem in it is refused even where the resolved
    // directory has none.
    if (std::string why = user_dir ? loader_path_problem(user_dir->string(), library_path_separators) : "";
        !why.empty())
        throw RuntimeError("--runtime: " + visible(user_dir->string()) + " cannot be used: " + why +
                           "; give a link to it under another name");
    // Holds the programs alone at first; our own libraries join only after the strict check, which
    // is about what the programs need.
    std::vector<std::pair<std::string, ElfFile>> consumers;
    for (const auto &program : programs)
        consumers.emplace_back(program.filename().string(), read_elf(program));
    for (const auto &soname : runtime_sonames()) {
        // "libtty.so.1" gives the name "libtty". Ours is the default until a file of exactly that
        // SONAME turns up in the user's directory.
        LibraryChoice choice{soname, soname.substr(0, soname.find('.')), our_dir, false};
        choice.from_user = dir && fs::exists(*dir / soname);
        if (choice.from_user) choice.directory = *dir;
        if (dir && !choice.from_user) {
            for (auto &file : look_alikes_of(*dir, choice)) selection.look_alikes.push_back(file);
        }
        selection.libraries.push_back(choice);
    }
    if (strict && user_dir) require_all_from_user(selection, needed_by(consumers));
    // Ours kept beside the user's call into them too.
    for (const auto &library : selection.libraries) {
        // The "our " prefix tells our library from the user's when a message names the callers of
        // a missing symbol.
        if (!library.from_user)
            consumers.emplace_back("our " + library.name, read_elf(our_dir / library.soname));
    }
    bool any = false;
    for (auto &library : selection.libraries) {
        if (!library.from_user) continue;
        any = true;
        // Ours is read even though it will not be loaded: it is the measure for machine, class and
        // SONAME. Only operations that some consumer calls are demanded, so if ours defines f, g
        // and h and the programs call f and g, a user's library without h passes.
        ElfFile ours = read_elf(our_dir / library.soname);
        ElfFile theirs =
            check_user_library(*dir / library.soname, ours, library.soname, calls_into(ours, consumers));
        library.strings_read_safely =
            makes_strings(library) && !theirs.carries_note(qel_note_name, qel_note_type);
    }
    // The first choice is libqelrt. When that one is the user's, ours is not there to read the
    // strings, so the marks set above are cleared.
    if (selection.libraries.front().from_user) {
        for (auto &library : selection.libraries)
            library.strings_read_safely = false;  // their libqelrt decides
    }
    if (user_dir && !any) {
        std::string text =
            "--runtime: " + user_dir->string() + " holds none of " + joined(runtime_sonames(), " or ");
        if (!selection.look_alikes.empty()) text += " (it holds " + joined(selection.look_alikes) + ")";
        throw RuntimeError(text);
    }
    // Runs get the resolved directory, while messages show the name the user gave.
    selection.environment = run_environment(dir, selection.dropped);
    return selection;
}

// The dynamic linker lists what it loads, instead of starting the program, when
// LD_TRACE_LOADED_OBJECTS is set; with LD_BIND_NOW and LD_WARN it also names every
// symbol left undefined.
void verify_loading(const RuntimeSelection &selection, const fs::path &program,
                    const std::vector<std::string> &emulator) {
    ElfFile elf = read_elf(program);
    std::string name = program.filename().string();
    // Only a dynamic linker heeds LD_TRACE_LOADED_OBJECTS; a program without one would simply run.
    if (elf.interpreter.empty()) throw RuntimeError(name + " has no dynamic linker");
    if (!elf.runs_here() && emulator.empty())
        throw RuntimeError(name + " is built for another machine: give its emulator with --wrap");
    ProcessSpec launch;
    // The emulator is left out when this machine runs the program itself, even if one was given.
    launch.set_command(wrapped_command(elf.runs_here() ? std::vector<std::string>{} : emulator,
                                       {fs::absolute(program).string()}));
    // The tracing variables go into this launch's copy only; in the selection's own environment
    // they would make every run list libraries instead of starting.
    launch.environment = selection.environment;
    launch.environment["LD_TRACE_LOADED_OBJECTS"] = "1";
    launch.environment["LD_BIND_NOW"] = "1";
    launch.environment["LD_WARN"] = "1";
    ProcessResult listing = run_process(launch);
    // A linker that stopped listed only part of what it loads: what it says is the reason.
    if (!listing.ending.succeeded()) {
        throw RuntimeError(name + ": the dynamic linker cannot load it (" + listing.how_it_ended() + ")" +
                           loader_complaint(listing.err));
    }
    // Both streams are searched, as complaints may come on either; the newline keeps the last line
    // of one from joining the first of the other.
    Loaded loaded = parse_list(listing.out + "\n" + listing.err);
    for (const auto &library : selection.libraries) {
        if (std::find(elf.needed.begin(), elf.needed.end(), library.soname) == elf.needed.end()) continue;
        auto found = loaded.paths.find(library.soname);
        if (found == loaded.paths.end() || found->second == "not found") {
            throw RuntimeError(name + ": the dynamic linker finds no " + library.soname);
        }
        // Finding the library is not enough: an RPATH in the program, for one, is searched before
        // LD_LIBRARY_PATH and could supply another copy.
        if (!same_directory(found->second, library.directory)) {
            throw RuntimeError(name + " would load " + library.soname + " from " +
                               fs::path(found->second).lexically_normal().string() + ", not from " +
                               library.directory.lexically_normal().string());
        }
    }
    // Covers what the loop above does not: libraries that are not ours, and those needed only by
    // other libraries.
    for (const auto &[soname, path] : loaded.paths) {
        if (path != "not found") continue;
        std::string needer = needer_of(soname, program, loaded);
        throw RuntimeError(name + ": the dynamic linker finds no " + soname +
                           (needer.empty() ? "" : ", which " + needer + " needs"));
    }
    if (!loaded.undefined.empty()) {
        throw RuntimeError(name + ": the dynamic linker leaves undefined " + joined(loaded.undefined));
    }
}

// Lists direct needs only, in the order the program records them; a library reached through
// another one is not included.
std::vector<std::string> runtime_libraries_of(const fs::path &program) {
    std::vector<std::string> libraries;
    for (const auto &needed : read_elf(program).needed) {
        if (is_runtime_library(needed)) libraries.push_back(needed);
    }
    return libraries;
}

}  // namespace qel
