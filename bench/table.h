// The benchmark's one table: a row per measure, with what it is compared against, the
// ratio, and the goal where there is one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qel {

struct Row {
    std::string measure;
    std::string value;
    std::string against;  // empty: an absolute figure
    std::optional<double> ratio;
    std::optional<double> limit;  // the goal: ratio at most this
};

class Table {
  public:
    void section(const std::string &title) { rows_.push_back({title, "", "", {}, {}}); }
    void add(Row row) { rows_.push_back(std::move(row)); }
    void print() const;
    bool goals_met() const;

  private:
    std::vector<Row> rows_;
};

std::string with_thousands(long long value);
std::string fixed(double value, int decimals);

}  // namespace qel
