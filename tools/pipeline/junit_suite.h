// What names a JUnit test suite, the same in every tool's report: its name and its
// properties (the runtime line, the level), so that the reports of a matrix of runtimes
// do not collide.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qel {

struct JunitSuite {
    std::string name;
    std::vector<std::pair<std::string, std::string>> properties;
};

// The <properties> element of the suite, indented to sit inside <testsuite>; empty when
// there are none.
std::string junit_properties(const JunitSuite &suite);

}  // namespace qel
