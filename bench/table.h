// The benchmark's one table: a row per measure, with what it is set against, the ratio,
// and the goal where there is one.  Only exact figures (instruction counts) are judged:
// a timing or a memory peak is shown beside its goal but never fails the benchmark.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qel {

struct Row {
    std::string measure;
    std::string value;
    std::string against;  // what the value is set against, with its own value; empty: none
    std::optional<double> ratio;
    std::optional<double> goal;  // the ratio at most this
    bool exact = false;          // repeatable to the unit: a missed goal fails the benchmark
    std::string spread;          // how the samples of a timing spread, on a line of its own
};

class Table {
  public:
    void section(const std::string &title) { rows_.push_back({title, "", "", {}, {}, false, ""}); }
    void add(Row row) { rows_.push_back(std::move(row)); }
    void print() const;
    // The exact rows that miss their goal.
    std::vector<std::string> missed() const;
    // The last line: every exact goal met, or MISSED and which.
    std::string summary() const;

  private:
    std::vector<Row> rows_;
};

std::string with_thousands(long long value);
std::string fixed(double value, int decimals);

}  // namespace qel
