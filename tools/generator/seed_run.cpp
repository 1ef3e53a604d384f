/*
 * Runs a seed's program on the oracle and then on the candidate, and judges the second by what the
 * first did. run_seed makes an untraced attempt and repeats it traced only after a failure, to
 * name the call that differs. reduce_failure puts smaller programs through the same attempt.
 * Oracle runs go through OracleRuns, which looks in memory, then in the optional cache, and only
 * then runs the program.
 */
#include "seed_run.h"

#include <chrono>

#include "call_comparison.h"
#include "call_difference_text.h"
#include "generate.h"
#include "reduce.h"

namespace qel::generator {

namespace {

// The first letter keeps traced and untraced runs apart, since an untraced run cannot stand in for
// one whose trace is wanted. The NUL parts the tree from the input.
std::string key_of(const Program &program, bool traced) {
    return std::string(traced ? "t" : "u") + serialise(program) + '\0' + program.standard_input;
}

// Either expected is set or generator_fault tells why not; in the second case candidate and
// judgement keep their defaults.
struct Attempt {
    std::optional<ExpectedOutcome> expected;
    std::string generator_fault;
    GeneratedRun oracle;
    GeneratedRun candidate;
    Judgement judgement;
};

Attempt attempt(const Program &program, const SeedSetup &setup, bool traced) {
    Attempt made;
    made.oracle = setup.oracle_runs->run(program, setup.oracle, setup.scratch, traced);
    auto expected = expected_outcome(program, made.oracle);
    if (auto *fault = std::get_if<std::string>(&expected)) {
        made.generator_fault = *fault;
        // Without an expected outcome there is nothing to judge by, so the candidate is not run.
        return made;
    }
    made.expected = std::get<ExpectedOutcome>(expected);
    std::string tree = serialise(program);
    made.candidate =
        run_generated({tree, program.standard_input}, setup.candidate, setup.scratch, false, traced);
    made.judgement = judge_run(*made.expected, made.candidate);
    return made;
}

// What a failure is, for telling whether a smaller program fails the same way.
std::string failure_kind(const Judgement &judgement) {
    // Only the first finding's category counts, so a smaller program may fail with other values or
    // wording and still match.
    return judgement.findings.empty() ? std::string() : judgement.findings.front().what;
}

}  // namespace

GeneratedRun OracleRuns::run(const Program &program, const RunSetup &setup,
                             const std::filesystem::path &scratch, bool traced) {
    std::string key = key_of(program, traced);
    {
        // The lock covers only the map, not the run, so threads can run programs at the same time.
        // Two may then miss the same key and both run it; emplace keeps the first result and both
        // callers get that one.
        std::lock_guard lock(mutex_);
        if (auto found = runs_.find(key); found != runs_.end()) return found->second;
    }
    std::optional<GeneratedRun> kept = cache_ ? cache_->find(key) : std::nullopt;
    GeneratedRun made =
        kept ? std::move(*kept)
             : run_generated({serialise(program), program.standard_input}, setup, scratch, true, traced);
    // Must come before the emplace below, which moves the run away.
    if (cache_ && !kept) cache_->keep(key, made);
    std::lock_guard lock(mutex_);
    return runs_.emplace(key, std::move(made)).first->second;
}

Program seed_program(std::uint64_t seed) { return generate(seed); }

SeedOutcome run_seed(std::uint64_t seed, const SeedSetup &setup) {
    auto start = std::chrono::steady_clock::now();
    SeedOutcome outcome;
    outcome.seed = seed;
    Program program = seed_program(seed);
    Attempt first = attempt(program, setup, false);
    if (!first.expected) {
        outcome.kind = SeedOutcome::Kind::generator_fault;
        outcome.generator_fault = first.generator_fault;
    } else if (!first.judgement.findings.empty()) {
        outcome.kind = SeedOutcome::Kind::failed;
        outcome.judgement = first.judgement;
        // The findings stay those of the untraced attempt; this one only supplies first_call,
        // which remains empty if either trace is absent or no call differs.
        Attempt traced = attempt(program, setup, true);
        if (traced.oracle.trace && traced.candidate.trace) {
            auto differs =
                first_call_difference(calls_of(*traced.oracle.trace), calls_of(*traced.candidate.trace));
            if (differs) outcome.first_call = call_difference_text(*differs);
        }
    } else {
        outcome.judgement = first.judgement;
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

void reduce_failure(SeedOutcome &outcome, const SeedSetup &setup) {
    if (outcome.kind != SeedOutcome::Kind::failed) return;
    std::string kind = failure_kind(outcome.judgement);
    // The outcome holds only the seed, so the program is generated anew. A trial counts only if
    // the oracle still gives an expected outcome, which keeps the reduction from drifting to a
    // program outside the contract. A failed outcome has a finding, so a trial that passes, with
    // its empty kind, does not match.
    outcome.reduced = reduce(seed_program(outcome.seed), [&](const Program &trial) {
        Attempt tried = attempt(trial, setup, false);
        return tried.expected && failure_kind(tried.judgement) == kind;
    });
}

}  // namespace qel::generator
