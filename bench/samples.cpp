/*
 * Times callables on the steady clock and returns each one's durations in ascending order. A round
 * runs every callable once before the next round begins, and a single callable takes the same path
 * as a list of one.
 */
#include "samples.h"

#include <algorithm>
#include <chrono>

#include "table.h"

namespace qel {

namespace {

double seconds_of(const std::function<void()> &work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::string readable_seconds(double seconds) {
    // 0.0123 becomes "12.30 ms", 1.5 becomes "1.50 s".
    return seconds >= 1 ? fixed(seconds, 2) + " s" : fixed(seconds * 1e3, 2) + " ms";
}

std::string Samples::spread() const {
    return "min " + readable_seconds(best()) + " / median " + readable_seconds(median()) + " / max " +
           readable_seconds(worst()) + " of " + std::to_string(seconds.size());
}

std::vector<Samples> sample_interleaved(int count, const std::vector<std::function<void()>> &works) {
    std::vector<Samples> samples(works.size());
    for (int i = 0; i < count; ++i) {
        for (std::size_t w = 0; w < works.size(); ++w) samples[w].seconds.push_back(seconds_of(works[w]));
    }
    // The minimum, median and maximum are read by position, so they hold only after this sort, and
    // only for a count of at least 1.
    for (auto &each : samples) std::sort(each.seconds.begin(), each.seconds.end());
    return samples;
}

Samples sample(int count, const std::function<void()> &work) { return sample_interleaved(count, {work})[0]; }

}  // namespace qel
