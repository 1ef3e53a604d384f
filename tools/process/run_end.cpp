/*
 * Puts a run's ending into words, with limits written in the unit that reads best. Durations are
 * rounded to three decimals; sizes are exact.
 */
#include "run_end.h"

#include <string.h>

#include <cstdio>
#include <string>

namespace qel {

namespace {

// Up to three decimals, without trailing zeros: "10", "0.5", "0.4".
std::string decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string digits = text;
    // "%.3f" always writes a point, so the zeros of a whole number are not eaten: "10.000" becomes
    // "10.", then "10".
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
    return digits;
}

}  // namespace

std::string readable_duration(std::chrono::nanoseconds duration) {
    using namespace std::chrono_literals;
    // 100 ms gives "0.1 s" and 99 ms gives "99 ms"; 400 ns rounds down to "0 ms".
    if (duration >= 100ms) return decimal(std::chrono::duration<double>(duration).count()) + " s";
    return decimal(std::chrono::duration<double, std::milli>(duration).count()) + " ms";
}

std::string readable_size(std::size_t bytes) {
    constexpr std::size_t kib = 1024;
    constexpr std::size_t mib = 1024 * kib;
    // A larger unit is used only when it divides evenly: 1536 stays "1536 bytes", and 1 MiB plus 1
    // KiB is "1025 KiB".
    if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
    if (bytes >= kib && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string ending_text(const RunEnd &end) {
    switch (end.how) {
        case RunEnd::How::exited: return "exit status " + std::to_string(end.number);
        case RunEnd::How::killed:
            return "killed by signal " + std::to_string(end.number) + " (" + strsignal(end.number) + ")";
        case RunEnd::How::timed_out: return "timed out after " + readable_duration(end.time_limit);
        case RunEnd::How::stdout_exceeded: return "stdout exceeds " + readable_size(end.capture_limit);
        case RunEnd::How::stderr_exceeded: return "stderr exceeds " + readable_size(end.capture_limit);
    }
    return "";
}

}  // namespace qel
