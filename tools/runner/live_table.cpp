/*
 * Keeps at most one progress line below the report: print() wipes it before writing, show()
 * redraws it in place, and shown_ records whether there is one to wipe.
 */
#include "live_table.h"

#include <cstdio>

#include "escape.h"
#include "tool_main.h"

namespace qel {

void LiveTable::print(const std::string &text) {
    clear_progress();
    std::fputs(text.c_str(), stdout);
    check_standard_output();
}

void LiveTable::show(const Progress &progress) {
    if (!show_progress_ || progress.running.empty()) return;
    std::string running;
    for (const auto &name : progress.running) running += (running.empty() ? "" : ", ") + visible_inline(name);
    std::printf("\r\033[K[%zu/%zu] running: %.60s", progress.done, progress.total, running.c_str());
    // The line has no newline, so it is flushed to appear at once.
    std::fflush(stdout);
    shown_ = true;
}

void LiveTable::clear_progress() {
    if (shown_) std::printf("\r\033[K");
    shown_ = false;
}

}  // namespace qel
