// qel-tool-docs MAN_DIR COMPLETION_DIR: writes the manual page (MAN_DIR/TOOL.1) and the
// bash completion (COMPLETION_DIR/TOOL) of each tool from its table of options, the
// one its --help prints.  An option the table does not describe stops it: what --help
// leaves out, the page would too.  Run by the build; not installed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bash_completion.h"
#include "generator_options.h"
#include "help_text.h"
#include "manual_page.h"
#include "options.h"
#include "probe_options.h"
#include "trace_options.h"

namespace {

bool write_file(const std::filesystem::path &path, const std::string &text) {
    std::FILE *file = std::fopen(path.c_str(), "w");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written) std::perror(path.c_str());
    return written;
}

std::vector<std::string> others(const std::vector<std::string> &tools, const std::string &tool) {
    std::vector<std::string> rest;
    for (const auto &each : tools)
        if (each != tool) rest.push_back(each);
    return rest;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fputs("usage: qel-tool-docs MAN_DIR COMPLETION_DIR\n", stderr);
        return 2;
    }
    qel::Options suite;
    bool reference = false;
    qel::ProbeOptions probe;
    qel::TraceOptions trace;
    qel::generator::GeneratorOptions generator;
    const std::vector<qel::CommandLine> lines = {
        qel::suite_command_line(suite, reference), qel::probe_command_line(probe),
        qel::trace_command_line(trace), qel::generator::generator_command_line(generator)};
    std::vector<std::string> tools;
    for (const auto &line : lines) tools.push_back(line.tool);
    bool written = true;
    for (const auto &line : lines) {
        std::string undescribed = qel::undescribed_options(line);
        if (!undescribed.empty()) {
            std::fprintf(stderr, "qel-tool-docs: %s has options without a text or a value's name:\n%s",
                         line.tool.c_str(), undescribed.c_str());
            return 1;
        }
        written = write_file(std::filesystem::path(argv[1]) / (line.tool + ".1"),
                             qel::manual_page(line, others(tools, line.tool))) &&
                  write_file(std::filesystem::path(argv[2]) / line.tool, qel::bash_completion(line)) &&
                  written;
    }
    return written ? 0 : 1;
}
