// One seed's case: the program generated, run on our runtime (the oracle, its run
// cached) and on the candidate, judged; when it fails, both runs traced to name the
// first call that differs.  A failed seed's program may then be reduced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "generated_judge.h"
#include "generated_run.h"
#include "oracle_cache.h"
#include "program.h"

namespace qel::generator {

// Our runtime's runs, by program text and input, shared by every seed's thread, and
// kept between runs of qelgen when a cache is given.
class OracleRuns {
  public:
    explicit OracleRuns(const OracleCache *cache = nullptr) : cache_(cache) {}

    GeneratedRun run(const Program &program, const RunSetup &setup, const std::filesystem::path &scratch,
                     bool traced);

  private:
    const OracleCache *cache_;
    std::mutex mutex_;
    std::map<std::string, GeneratedRun> runs_;
};

struct SeedSetup {
    RunSetup oracle;     // our runtime
    RunSetup candidate;  // the runtime judged
    std::filesystem::path scratch;
    OracleRuns *oracle_runs = nullptr;
};

struct SeedOutcome {
    enum class Kind { passed, failed, generator_fault } kind = Kind::passed;
    std::uint64_t seed = 0;
    Judgement judgement;
    std::optional<std::string> first_call;  // of the traced runs: the first call that differs, in words
    std::string generator_fault;            // why our runtime's run is not within the contract
    std::optional<Program> reduced;
    double seconds = 0;
};

SeedOutcome run_seed(std::uint64_t seed, const SeedSetup &setup);

// A failed seed's program reduced to a smallest one that fails the same way.
void reduce_failure(SeedOutcome &outcome, const SeedSetup &setup);

// The program as a seed's case runs it, for --emit-c and for tests.
Program seed_program(std::uint64_t seed);

}  // namespace qel::generator
