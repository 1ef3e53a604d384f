// The C that qelgen --emit-c prints, compiled as one of the suite's programs, against
// qelgen-run running the same seed's tree: the same calls in the same order (the same
// trace), the same output, the same ending.
#include <gtest/gtest.h>

#include <string>

#include "file_bytes.h"
#include "generate.h"
#include "process.h"
#include "temporary_directory.h"

namespace {

// What one run leaves behind, its ending and streams beside the text the tracer wrote, so that two
// runs can be compared part by part.
struct Traced {
    qel::ProcessResult run;
    std::string trace;
};

// The preloaded tracer library writes to the file named in QEL_TRACE_FILE. An entry of nullopt
// leaves its variable unset, so neither a library path nor a result file set for the tests reaches
// the traced program.
Traced traced_run(std::string program, std::vector<std::string> arguments, const std::filesystem::path &input,
                  const std::filesystem::path &trace) {
    qel::ProcessSpec launch;
    launch.program = std::move(program);
    launch.arguments = std::move(arguments);
    launch.stdin_path = input.string();
    launch.environment = {{"LD_PRELOAD", QEL_TRACER_LIBRARY},
                          {"QEL_TRACE_FILE", trace.string()},
                          {"LD_LIBRARY_PATH", std::nullopt},
                          {"QEL_RESULT_FILE", std::nullopt}};
    launch.timeout = std::chrono::seconds(60);
    Traced traced{qel::run_process(launch), ""};
    // Read only once run_process has returned, when the program has written all of its trace.
    traced.trace = qel::read_file(trace);
    return traced;
}

TEST(EmittedC, MakesTheCallsOfTheInterpretedProgramInTheSameOrder) {
    qel::TemporaryDirectory directory("qelgen-emitted");
    // The list is fixed at build time, and each seed in it needs an executable named seed-N in
    // QEL_EMITTED_DIR.
    for (int seed : {QEL_EMITTED_SEEDS}) {
        qel::generator::Program program = qel::generator::generate(static_cast<std::uint64_t>(seed));
        std::filesystem::path tree = directory.path() / "tree", input = directory.path() / "stdin";
        qel::write_file(tree, qel::generator::serialise(program));
        qel::write_file(input, program.standard_input);
        // The interpreter is handed the tree as a file; the compiled program has it built in and
        // takes no argument. Both read the same standard input.
        Traced interpreted =
            traced_run(QEL_GENERATED_RUN, {tree.string()}, input, directory.path() / "a.trace");
        Traced compiled = traced_run(std::string(QEL_EMITTED_DIR) + "/seed-" + std::to_string(seed), {},
                                     input, directory.path() / "b.trace");
        EXPECT_EQ(compiled.run.how_it_ended(), interpreted.run.how_it_ended()) << seed;
        EXPECT_EQ(compiled.run.out, interpreted.run.out) << seed;
        EXPECT_EQ(compiled.run.err, interpreted.run.err) << seed;
        EXPECT_EQ(compiled.trace, interpreted.trace) << seed;
        // Two empty traces would compare equal, so this floor shows that the tracer did record
        // calls.
        EXPECT_GT(interpreted.trace.size(), 200u) << seed << ": a program that calls the runtime\n"
                                                  << interpreted.trace;
    }
}

}  // namespace
