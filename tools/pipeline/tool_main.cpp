/*
 * Prepares the process, gives the tool's run a shared state and turns its outcome into an exit
 * status. Exceptions from the run are caught inside guarded_run, so the cleanup in tool_main
 * follows a failed run as well as a finished one.
 */
#include "tool_main.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "command_line.h"
#include "directory_registry.h"
#include "interruption.h"
#include "standard_streams.h"
#include "strays.h"

namespace qel {

namespace {

// The reason and the cases not run go into the report first, because the writers read it in
// write_stop.
int stopped(ToolRun &state, const std::string &why) {
    state.report.error = why;
    state.report.list_not_run(why);
    state.files.write_stop(state.report);
    return cannot_run_status;
}

int guarded_run(const char *tool, ToolRun &state, const std::function<int(ToolRun &)> &run) {
    try {
        install_interrupt_handlers();
        int status = run(state);
        // Flushed inside the try, so a run that returned 0 still ends with status 2 when its
        // output cannot be written.
        check_standard_output();
        return status;
    } catch (const Interrupted &interrupted) {
        std::fprintf(stderr, "%s: %s\n", tool, interrupted.what());
        // The status returned here is dropped in favour of the interruption's own.
        stopped(state, interrupted.what());
        return interrupted.exit_status();
    } catch (const UsageError &error) {
        report_usage_error(tool, error.what());
        return stopped(state, error.what());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", tool, error.what());
        return stopped(state, error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: stopped by an unexpected error\n", tool);
        return stopped(state, "stopped by an unexpected error");
    }
}

}  // namespace

void check_standard_output() {
    // ferror also catches an earlier failed write that a successful flush would not show.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    throw std::runtime_error(std::string("cannot write the report to standard output: ") +
                             std::strerror(errno));
}

int tool_main(const char *tool, const std::function<int(ToolRun &)> &run) {
    if (!hold_standard_streams()) {
        std::fprintf(stderr, "%s: standard output is closed: the report cannot be written\n", tool);
        return cannot_run_status;
    }
    std::signal(SIGPIPE, SIG_IGN);
    become_subreaper();
    ToolRun state;
    state.report.tool = tool;
    int status = guarded_run(tool, state, run);
    // Strays are ended before the directories go, as a live process could still be using them.
    end_strays();
    remove_registered_directories();
    return status;
}

}  // namespace qel
