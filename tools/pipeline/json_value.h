// A JSON document read back, for the tools that take an earlier report as input.  Strings
// come back as the bytes the report's writer escaped: "\u00ff", which the writer makes of
// a byte that is no UTF-8, is that byte again.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue>;

struct JsonValue {
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>,
                 std::shared_ptr<JsonObject>>
        held;

    const JsonValue *member(const std::string &name) const;  // none: not an object, or no such member
    const JsonArray *array() const;                          // none: not an array
    const std::string *string() const;                       // none: not a string
    bool is_true() const;
};

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws JsonError ("at byte 12: expected ':'") for text that is not one JSON value.
JsonValue parse_json(std::string_view text);

}  // namespace qel
