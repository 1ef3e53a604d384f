/*
 * Renders chars and strings for the trace through visible; a cut string is followed by its full
 * length in bytes.
 */
#include "render.h"

#include "escape.h"

namespace qel {

std::string render_char(int value) { return visible(std::string(1, static_cast<char>(value)), '\''); }

std::string render_string(const readable_memory::StringBytes &text) {
    if (text.length <= shown_string_bytes) return visible(text.kept);
    return visible(text.kept) + "... (" + std::to_string(text.length) + " bytes)";
}

}  // namespace qel
