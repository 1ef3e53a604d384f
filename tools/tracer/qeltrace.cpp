// qeltrace: runs one program with the tracer preloaded; the trace of every call the
// program makes into the runtime goes to standard error, or to the file of -o.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "layout.h"

namespace {

constexpr int usage_status = 2;
constexpr int cannot_run_status = 127;

void usage(std::FILE *stream) {
    std::fputs(
        "usage: qeltrace [-o FILE] [--runtime DIR] PROGRAM [ARGUMENT...]\n"
        "Runs PROGRAM (a path, or the name of one of the suite's programs) with every call it\n"
        "makes into the runtime logged, to standard error or to FILE.\n"
        "  -o FILE        write the trace to FILE\n"
        "  --runtime DIR  load the runtime libraries from DIR instead of the suite's own\n",
        stream);
}

[[noreturn]] void fail_usage(const std::string &message) {
    std::fprintf(stderr, "qeltrace: %s\n", message.c_str());
    usage(stderr);
    std::exit(usage_status);
}

std::string program_path(const std::string &name) {
    if (name.find('/') != std::string::npos) return name;
    std::filesystem::path suite_program = qel::default_program_dir() / name;
    return std::filesystem::exists(suite_program) ? suite_program.string() : name;
}

void prepend(const char *variable, const std::string &value, char separator) {
    const char *old = std::getenv(variable);
    std::string combined = old != nullptr && *old != '\0' ? value + separator + old : value;
    setenv(variable, combined.c_str(), 1);
}

}  // namespace

int main(int argc, char **argv) {
    int next = 1;
    for (; next < argc && argv[next][0] == '-'; ++next) {
        std::string option = argv[next];
        if (option == "-h" || option == "--help") {
            usage(stdout);
            return 0;
        }
        if (option != "-o" && option != "--runtime") fail_usage("unknown option " + option);
        if (next + 1 >= argc) fail_usage(option + " needs a value");
        const char *value = argv[++next];
        if (option == "-o") {
            setenv("QEL_TRACE_FILE", value, 1);
        } else {
            if (!std::filesystem::is_directory(value)) fail_usage(std::string("no directory ") + value);
            prepend("LD_LIBRARY_PATH", std::filesystem::absolute(value).string(), ':');
        }
    }
    if (next >= argc) fail_usage("no program given");

    std::filesystem::path tracer = qel::default_tracer_library();
    if (!std::filesystem::exists(tracer)) {
        std::fprintf(stderr, "qeltrace: the tracer library %s is missing\n", tracer.c_str());
        return cannot_run_status;
    }
    prepend("LD_PRELOAD", tracer.string(), ':');

    std::vector<std::string> arguments(argv + next, argv + argc);
    arguments[0] = program_path(arguments[0]);
    std::vector<char *> pointers;
    for (auto &argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    execvp(pointers[0], pointers.data());
    std::fprintf(stderr, "qeltrace: cannot run %s: %s\n", pointers[0], std::strerror(errno));
    return cannot_run_status;
}
