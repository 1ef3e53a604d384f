// Wall times of repeated runs of one piece of work: the best is the figure (noise only
// ever adds time), the spread says how far the others strayed from it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qel {

struct Samples {
    std::vector<double> seconds;  // sorted, shortest first

    double best() const { return seconds.front(); }
    double median() const { return seconds[seconds.size() / 2]; }
    double worst() const { return seconds.back(); }
    // "min 12.31 / median 12.90 / max 14.02 ms of 5"
    std::string spread() const;
};

// Times `work` `count` times.
Samples sample(int count, const std::function<void()> &work);

// Times each of several pieces of work `count` times, taking them in turn, so that a
// stretch of load on the machine falls on all of them alike.
std::vector<Samples> sample_interleaved(int count, const std::vector<std::function<void()>> &works);

// A duration for the table: "12.31 ms", "3.4 s".
std::string readable_seconds(double seconds);

}  // namespace qel
