/*
 * Times learn_forms on a made-up capture, one printed integer and then blanks up to the capture
 * limit, and shows the best sample beside its goal.
 */
#include "form_search.h"

#include <string>

#include "forms.h"
#include "process.h"
#include "samples.h"

namespace qel {

namespace {

constexpr int samples_of_search = 3;
constexpr double seconds_goal = 2;

}  // namespace

void measure_form_search(Table &table) {
    auto segments = *console_output_of(
        "printint(-2147483648)\nprint(\"   \")\nprintint(2147483647)\nprint(\"   \")\nprintint(-375)\n");
    std::string out = "-2147483648";
    while (out.size() < default_capture_limit) out += "   ";
    // Blanks come three at a time and can overshoot: at 16 MiB, 11 characters and 5592402 steps
    // make 16777217, one too many.
    out.resize(default_capture_limit);
    Samples search = sample(samples_of_search, [&] { learn_forms(segments, out, false); });
    table.section("the form search over a print without end at the default capture limit (best of " +
                  std::to_string(samples_of_search) + ")");
    table.add({"learning printint's and println's forms, 16 MiB", readable_seconds(search.best()), "1 s",
               search.best(), seconds_goal, false, search.spread()});
}

}  // namespace qel
