// A duration as the reports write it: seconds with three decimals, "0.125".
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace qel {

inline std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

inline std::string seconds_text(std::chrono::nanoseconds elapsed) {
    return seconds_text(std::chrono::duration<double>(elapsed).count());
}

}  // namespace qel
