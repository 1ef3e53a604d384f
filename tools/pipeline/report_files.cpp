#include "report_files.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace qel {

void ReportFiles::add(const std::string &option, const std::optional<std::filesystem::path> &path,
                      Writer writer, AfterStop after_stop) {
    if (!path) return;
    try {
        entries_.push_back(
            {option, std::make_unique<PendingFile>(*path), std::move(writer), after_stop, false});
    } catch (const std::runtime_error &error) {
        throw std::runtime_error(option + ": " + error.what());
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

void ReportFiles::write(const RunReport &report) {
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
