#include "render.h"

#include <cstring>

#include "escape.h"

namespace qel {

namespace {

constexpr std::size_t shown_string_bytes = 200;

}  // namespace

std::string render_char(int value) { return visible(std::string(1, static_cast<char>(value)), '\''); }

std::string render_string(const char *text) {
    if (text == nullptr) return "NULL";
    std::size_t length = std::strlen(text);
    if (length <= shown_string_bytes) return visible(text);
    return visible(std::string_view(text, shown_string_bytes)) + "... (" + std::to_string(length) + " bytes)";
}

}  // namespace qel
