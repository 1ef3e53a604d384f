/*
 * Builds one line of text for each traced call and writes it to the file QEL_TRACE_FILE names, or
 * to standard error. The TracedCall constructor hands the call's text to the single TraceOutput,
 * which holds it until a returned overload adds the result and writes the whole line. There is
 * room for one pending line, so returned has to run before the next TracedCall is made.
 * called_by_program tells by address whether a call came from the main executable.
 */
#include "trace_log.h"

#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "escape.h"

namespace qel {

namespace {

constexpr std::size_t shown_string_bytes = 200;

struct Range {
    std::uintptr_t begin, end;
};

// The main executable's loaded segments: the first object dl_iterate_phdr reports.
std::vector<Range> program_segments() {
    std::vector<Range> ranges;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *found = static_cast<std::vector<Range> *>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD) continue;
                // p_vaddr is relative to the load base: with dlpi_addr 0x5000, p_vaddr 0x1000 and
                // p_memsz 0x200, the range runs from 0x6000 up to, but not including, 0x6200.
                std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                found->push_back({begin, begin + segment.p_memsz});
            }
            // A nonzero result stops the iteration, so the shared libraries that come after the
            // executable add no ranges.
            return 1;
        },
        &ranges);
    return ranges;
}

class TraceOutput {
  public:
    TraceOutput() {
        const char *path = std::getenv("QEL_TRACE_FILE");
        stream_ = path != nullptr ? std::fopen(path, "w") : stderr;
        if (stream_ == nullptr) {
            std::fprintf(stderr, "qeltrace: cannot write the trace to %s: %s\n", path, std::strerror(errno));
            std::exit(2);
        }
        std::setvbuf(stream_, nullptr, _IOLBF, 0);  // what was traced survives a crash
        std::atexit([] { instance().end_of_run(); });
    }

    // Never destroyed: it must outlive every exit handler, its own included.
    static TraceOutput &instance() {
        static TraceOutput *output = new TraceOutput;
        return *output;
    }

    // The line waits until the call returns, so that what the runtime writes to
    // standard error meanwhile cannot split it.
    void begin_line(std::string text) { pending_ = std::move(text); }

    void end_line(std::string_view tail) {
        pending_.append(tail).append("\n");
        std::fputs(pending_.c_str(), stream_);
        // An empty pending_ means that no call is under way; end_of_run relies on this to mark
        // only an unfinished line.
        pending_.clear();
    }

  private:
    void end_of_run() {
        if (!pending_.empty()) end_line(" -> exit");
        std::fflush(stream_);
    }

    std::FILE *stream_;
    std::string pending_;
};

// Opened before the program runs, so that the file exists even when nothing is called.
[[gnu::constructor]] void open_trace() { TraceOutput::instance(); }

}  // namespace

bool called_by_program(const void *return_address) {
    // Collected on the first call and then reused, since the executable's segments stay where they
    // were loaded.
    static const std::vector<Range> segments = program_segments();
    auto at = reinterpret_cast<std::uintptr_t>(return_address);
    for (const Range &range : segments) {
        if (at >= range.begin && at < range.end) return true;
    }
    return false;
}

TracedCall::TracedCall(std::string_view operation, std::initializer_list<std::string> arguments) {
    std::string line(operation);
    line += '(';
    const char *separator = "";
    for (const std::string &argument : arguments) {
        line.append(separator).append(argument);
        separator = ", ";
    }
    TraceOutput::instance().begin_line(line + ")");
}

void TracedCall::returned() { TraceOutput::instance().end_line(""); }

void TracedCall::returned(std::string_view result) {
    TraceOutput::instance().end_line(std::string(" = ").append(result));
}

Names &names() {
    static Names all;
    return all;
}

std::string render_int(long long value) { return std::to_string(value); }

std::string render_size(unsigned long long value) { return std::to_string(value); }

// The cast keeps only the low byte: 321 is rendered as 65, the character A.
std::string render_char(int value) { return visible(std::string(1, static_cast<char>(value)), '\''); }

std::string render_string(const char *text) {
    if (text == nullptr) return "NULL";
    std::size_t length = std::strlen(text);
    if (length <= shown_string_bytes) return visible(text);
    // A string of 250 bytes shows its first 200 and then "... (250 bytes)"; one of exactly 200 is
    // shown whole.
    return visible(std::string_view(text, shown_string_bytes)) + "... (" + std::to_string(length) + " bytes)";
}

}  // namespace qel
