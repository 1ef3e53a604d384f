// Many runs in one process: what each run leaves reserved once it has stopped, and the
// handles of the first run, refused however many runs came after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "launch.h"
#include "qelrt.h"

namespace {

constexpr int cycles = 2000;
constexpr long kib = 1024;

// The process's address space, from /proc/self/status.
long address_space_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    }
    return -1;
}

struct CycleCase {
    const char *run;
    std::function<void()> makes;
    long most_kib;  // what one run may leave reserved: the regions it opened
};

// Runs the case's run `cycles` times in a child, which prints the address space each
// left reserved, on average, in KiB.
double reserved_per_cycle_kib(const CycleCase &c) {
    qel::ProcessResult outcome = run_in_child([&] {
        auto cycle = [&] {
            qel_runtime_init();
            c.makes();
            qel_runtime_cleanup();
        };
        cycle();  // the C library's own first allocations, outside the count
        long before = address_space_kib();
        for (int i = 0; i < cycles; ++i) cycle();
        std::printf("%.2f", static_cast<double>(address_space_kib() - before) / cycles);
    });
    EXPECT_EQ(outcome.ending.exit_status(), 0) << outcome.err;
    return std::atof(outcome.out.c_str());
}

TEST(StorageCycles, ARunLeavesReservedOnlyTheRegionsItOpened) {
#ifdef QEL_EMULATED
    GTEST_SKIP() << "under an emulator the address space also grows with the emulator's own mappings";
#endif
    const CycleCase cases[] = {
        {"nothing", [] {}, 0},
        {"one 16-byte record", [] { qel_alloc(16); }, 4},
        {"100 16-byte records",
         [] {
             for (int i = 0; i < 100; ++i) qel_alloc(16);
         },
         4},
        {"400 16-byte records, in regions of 4, 8 and 16 KiB",
         [] {
             for (int i = 0; i < 400; ++i) qel_alloc(16);
         },
         4 + 8 + 16},
        {"1,000 16-byte records, in regions of 4, 8, 16 and 32 KiB",
         [] {
             for (int i = 0; i < 1000; ++i) qel_alloc(16);
         },
         4 + 8 + 16 + 32},
        {"a 16 KiB string, which a first region of 32 KiB holds", [] { qel_alloc(16 * kib); }, 32},
        {"an array of 1 MiB, in its own region with a page for its descriptor",
         [] { qel_array_alloc(1, 1024 * kib); }, 1024 + 4},
    };
    for (const CycleCase &c : cases) {
        double reserved = reserved_per_cycle_kib(c);
        EXPECT_LE(reserved, static_cast<double>(c.most_kib)) << c.run << ": KiB per run";
    }
}

TEST(StorageCycles, TheFirstRunsHandlesAreRefusedAfterManyRuns) {
    struct StaleCase {
        const char *use;
        std::function<void(void *record, qel_array array)> touch;
        const char *message;
    };
    const StaleCase cases[] = {
        {"record", [](void *record, qel_array) { qel_deref(record); }, "qel_deref"},
        {"array", [](void *, qel_array array) { qel_array_sub(array, 0, 4); }, "qel_array_sub"},
        {"string", [](void *record, qel_array) { qel_string_tocstr(static_cast<const char *>(record)); },
         "qel_string_tocstr"},
    };
    for (const StaleCase &c : cases) {
        qel::ProcessResult outcome = run_in_child([&] {
            qel_runtime_init();
            void *record = qel_alloc(16);
            qel_array array = qel_array_alloc(4, 4);
            qel_runtime_cleanup();
            for (int i = 0; i < cycles; ++i) {
                qel_runtime_init();
                for (int made = 0; made < 8; ++made) qel_alloc(16);
                qel_array_alloc(4, 4);
                qel_runtime_cleanup();
            }
            qel_runtime_init();
            qel_alloc(16);
            qel_array_alloc(4, 4);
            c.touch(record, array);
        });
        EXPECT_EQ(outcome.ending.exit_status(), 70) << c.use << ": " << outcome.err;
        EXPECT_EQ(outcome.err.rfind(std::string("runtime error: ") + c.message + ":", 0), 0u)
            << c.use << ": " << outcome.err;
    }
}

}  // namespace
