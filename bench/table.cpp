#include "table.h"

#include <algorithm>
#include <cstdio>

namespace qel {

std::string with_thousands(long long value) {
    std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

namespace {

bool met(const Row &row) { return !row.limit || (row.ratio && *row.ratio <= *row.limit); }

}  // namespace

bool Table::goals_met() const { return std::all_of(rows_.begin(), rows_.end(), met); }

void Table::print() const {
    std::printf("%-44s %16s  %-26s %7s  %-7s %s\n", "measure", "value", "against", "ratio", "goal", "");
    for (const Row &row : rows_) {
        if (row.value.empty()) {
            std::printf("%s\n", row.measure.c_str());
            continue;
        }
        std::string ratio = row.ratio ? fixed(*row.ratio, 3) : "";
        std::string goal = row.limit ? "<= " + fixed(*row.limit, 1) : "";
        const char *verdict = !row.limit ? "" : met(row) ? "ok" : "MISSED";
        std::printf("  %-42s %16s  %-26s %7s  %-7s %s\n", row.measure.c_str(), row.value.c_str(),
                    row.against.c_str(), ratio.c_str(), goal.c_str(), verdict);
    }
}

}  // namespace qel
