// One call made by the program: its line begun before the call is forwarded and ended
// after it returns.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qel {

class TracedCall {
  public:
    TracedCall(std::string_view operation, std::initializer_list<std::string> arguments);
    void returned();                         // the call came back with nothing
    void returned(std::string_view result);  // ... with this result
};

}  // namespace qel
