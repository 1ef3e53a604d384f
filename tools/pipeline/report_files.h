// The report files a tool writes once its cases have run (JUnit, JSON, a probe's
// baseline), each named by the option that asked for it.  Each is begun when it is added,
// before the first case runs, so that a path that cannot be written costs no run; each is
// written whole from the run's report, at most once.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "case_report.h"
#include "pending_file.h"

namespace qel {

// Whether a file is written for a run that stopped before its end.
enum class AfterStop { write, skip };

class ReportFiles {
  public:
    using Writer = std::function<std::string(const RunReport &)>;

    // Nothing when no path is given.  Throws std::runtime_error ("--junit: cannot write
    // FILE: reason"), and UsageError when the file is one that another report was added
    // for (however named: links, another spelling, a hard link); neither is written then.
    void add(const std::string &option, const std::optional<std::filesystem::path> &path, Writer writer,
             AfterStop after_stop = AfterStop::write);
    // Every file, each even when another fails; then throws the first error.
    void write_all(const RunReport &report);
    // For a run that stopped: the files not yet written that say so; an error that stops
    // one goes to standard error as "TOOL: --junit: ...".
    void write_stop(const RunReport &report) noexcept;

  private:
    struct Entry {
        std::string option;
        std::unique_ptr<PendingFile> file;
        Writer writer;
        AfterStop after_stop;
        bool tried;
    };
    static void commit(Entry &entry, const RunReport &report);
    void refuse_shared(const std::string &option, const PendingFile &file);

    std::vector<Entry> entries_;
};

}  // namespace qel
