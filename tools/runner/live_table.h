// The report on standard output as the suite goes: each piece printed at once, over the
// progress line that a terminal is shown while programs run.
#pragma once

#include <string>

#include "suite.h"

namespace qel {

class LiveTable {
  public:
    explicit LiveTable(bool show_progress) : show_progress_(show_progress) {}
    // Throws std::runtime_error once standard output cannot be written.
    void print(const std::string &text);
    // "[3/17] running: arrays, greeter.crlf", in place of the last one.
    void show(const Progress &progress);
    void clear_progress();

  private:
    bool show_progress_;
    bool shown_ = false;
};

}  // namespace qel
