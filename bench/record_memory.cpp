/*
 * Runs the record loop as a child process and sets the one number it prints, bytes per record,
 * against the goal.
 */
#include "record_memory.h"

#include <stdexcept>
#include <string>

#include "process.h"

namespace qel {

namespace {

constexpr double goal_bytes = 32;
// Text, as it is passed as an argument; the section title below repeats the count and must change
// with it.
const std::string records = "10000000";

}  // namespace

void measure_record_memory(Table &table, const std::filesystem::path &record_loop) {
    ProcessSpec launch;
    launch.program = record_loop.string();
    launch.arguments = {records};
    launch.clean_environment = true;
    launch.timeout = std::chrono::seconds(120);
    ProcessResult run = run_process(launch);
    if (!run.ending.succeeded())
        throw std::runtime_error("the record loop failed (" + run.how_it_ended() + "):\n" + run.err);
    double bytes = std::stod(run.out);
    table.section("memory per 16-byte record: resident, 10,000,000 records");
    table.add({"qel_alloc(16)", fixed(bytes, 2) + " bytes", "32 bytes", bytes / goal_bytes, 1.0, false, ""});
}

}  // namespace qel
