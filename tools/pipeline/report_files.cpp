#include "report_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "command_line.h"

namespace qel {

namespace {

// One file, however named: the same name once links are followed, or the same file.
bool same_file(const std::filesystem::path &a, const std::filesystem::path &b) {
    struct stat first, second;
    if (a == b) return true;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

void ReportFiles::add(const std::string &option, const std::optional<std::filesystem::path> &path,
                      Writer writer, AfterStop after_stop) {
    if (!path) return;
    std::unique_ptr<PendingFile> file;
    try {
        file = std::make_unique<PendingFile>(*path);
    } catch (const std::runtime_error &error) {
        throw std::runtime_error(option + ": " + error.what());
    }
    refuse_shared(option, *file);
    entries_.push_back({option, std::move(file), std::move(writer), after_stop, false});
}

// Two reports in one file would leave only the one written last.  Neither is written: the
// earlier one is dropped, so that a stop report does not take the file either.
void ReportFiles::refuse_shared(const std::string &option, const PendingFile &file) {
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (!same_file(entry->file->target(), file.target())) continue;
        std::string other = entry->option;
        entries_.erase(entry);
        throw UsageError(option + " " + file.destination().string() + " names the file of " + other +
                         ": each report needs a file of its own");
    }
}

// Tried once: a file whose writing failed, by its writer or on the disk, is not tried
// again for the stop report.
void ReportFiles::commit(Entry &entry, const RunReport &report) {
    if (entry.tried) return;
    entry.tried = true;
    try {
        entry.file->commit(entry.writer(report));
    } catch (const std::runtime_error &error) {
        throw std::runtime_error(entry.option + ": " + error.what());
    }
}

void ReportFiles::write_all(const RunReport &report) {
    std::exception_ptr first;
    for (Entry &entry : entries_) {
        try {
            commit(entry, report);
        } catch (const std::runtime_error &) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void ReportFiles::write_stop(const RunReport &report) noexcept {
    for (Entry &entry : entries_) {
        if (entry.after_stop == AfterStop::skip) continue;
        try {
            commit(entry, report);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s: %s\n", report.tool.c_str(), error.what());
        }
    }
}

}  // namespace qel
