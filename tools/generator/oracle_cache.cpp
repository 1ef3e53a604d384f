/*
 * Keeps our runtime's runs on disk, a file for each, so that a later qelgen can reuse them. An
 * entry is named by a hash of the identity of the files that made the run and the caller's key,
 * and stores both in full ahead of the result. find compares them, so a collision is a miss and
 * not a wrong answer; keep writes aside and renames, so a half-written entry is not found under
 * its final name.
 */
#include "oracle_cache.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "file_bytes.h"

namespace fs = std::filesystem;

namespace qel::generator {

namespace {

constexpr const char *entry_magic = "qelgen oracle run 1\n";

std::uint64_t fnv1a(const std::string &text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Read as unsigned char, so that bytes above 127 are not sign-extended before the xor.
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
    return hash;
}

std::string identity_of(const fs::path &file) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    auto time = fs::last_write_time(file, error);
    return file.string() + ' ' + std::to_string(size) + ' ' +
           std::to_string(time.time_since_epoch().count()) + '\n';
}

// The length goes first, 'ab' becoming '2:ab', so a program's output may hold colons, line ends or
// zero bytes without escaping.
void put(std::string &out, const std::string &field) { out += std::to_string(field.size()) + ':' + field; }

// Takes one field off the front: '2:ab3:xyz' gives 'ab' and leaves '3:xyz'. On false neither `in`
// nor `field` has changed.
bool take(std::string_view &in, std::string &field) {
    std::size_t colon = in.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::size_t length = 0;
    for (char c : in.substr(0, colon)) {
        if (c < '0' || c > '9') return false;
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    // Compares with what is left after the colon, so a cut-off entry is refused before substr
    // could return a shorter field.
    if (in.size() - colon - 1 < length) return false;
    field = std::string(in.substr(colon + 1, length));
    in.remove_prefix(colon + 1 + length);
    return true;
}

// The sign keeps an empty value, '+', apart from an absent one, '-'.
std::string optional_field(const std::optional<std::string> &value) { return value ? "+" + *value : "-"; }

std::optional<std::string> optional_of(const std::string &field) {
    if (field.empty() || field[0] == '-') return std::nullopt;
    return field.substr(1);
}

}  // namespace

OracleCache::OracleCache(fs::path directory, const std::vector<fs::path> &made_by)
    : directory_(std::move(directory)) {
    for (const fs::path &file : made_by) identity_ += identity_of(file);
    std::error_code error;
    fs::create_directories(directory_, error);
    if (error || !fs::is_directory(directory_))
        throw std::runtime_error("--cache: cannot make the directory " + directory_.string() +
                                 (error ? ": " + error.message() : std::string(": it is not a directory")));
}

fs::path OracleCache::entry_of(const std::string &key) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(fnv1a(identity_ + key)));
    return directory_ / name;
}

std::optional<GeneratedRun> OracleCache::find(const std::string &key) const {
    std::error_code error;
    fs::path entry = entry_of(key);
    if (!fs::is_regular_file(entry, error)) return std::nullopt;
    std::string bytes = read_file(entry);
    std::string_view in(bytes);
    if (!in.starts_with(entry_magic)) return std::nullopt;
    in.remove_prefix(std::string_view(entry_magic).size());
    std::string fields[9];
    for (std::string &field : fields)
        if (!take(in, field)) return std::nullopt;
    if (fields[0] != identity_ || fields[1] != key)
        return std::nullopt;  // another run's, by a hash collision
    GeneratedRun run;
    // Both numbers are stored in each entry; the word in fields[2] says which one counts, the
    // other being a filler of -1 or 0.
    run.process.ending = fields[2] == "exited" ? RunEnd::exited_with(std::stoi(fields[3]))
                                               : RunEnd::killed_by(std::stoi(fields[4]));
    run.process.out = fields[5];
    run.process.err = fields[6];
    run.record = optional_of(fields[7]);
    run.output_log = optional_of(fields[8]);
    // The trace is read apart from the nine required fields: an entry that ends before it is still
    // used, with no trace.
    std::string trace;
    if (take(in, trace)) run.trace = optional_of(trace);
    return run;
}

void OracleCache::keep(const std::string &key, const GeneratedRun &run) const {
    const RunEnd &ending = run.process.ending;
    // A run stopped by a limit is not kept, so a later qelgen runs it again instead of repeating
    // that ending.
    if (ending.passed_a_limit()) return;
    std::string out = entry_magic;
    for (const std::string &field :
         {identity_, key, std::string(ending.exit_status() ? "exited" : "signalled"),
          std::to_string(ending.exit_status().value_or(-1)), std::to_string(ending.signal().value_or(0)),
          run.process.out, run.process.err, optional_field(run.record), optional_field(run.output_log),
          optional_field(run.trace)})
        put(out, field);
    fs::path entry = entry_of(key);
    // The process id keeps two qelgen processes that share the directory from writing the same
    // pending file.
    fs::path pending = entry.string() + ".pending." + std::to_string(getpid());
    {
        std::ofstream file(pending, std::ios::binary | std::ios::trunc);
        file.write(out.data(), static_cast<std::streamsize>(out.size()));
        // Failing to store is silent: the caller already has its run, and the entry is merely made
        // again another time.
        if (!file.flush()) {
            std::error_code ignored;
            fs::remove(pending, ignored);
            return;
        }
    }
    std::error_code error;
    // The stream was closed at the end of the block above, so the whole entry is in place before
    // it takes its final name, replacing any older one.
    fs::rename(pending, entry, error);
    if (error) fs::remove(pending, error);
}

}  // namespace qel::generator
