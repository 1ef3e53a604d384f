/*
 * Reads a JSON document by recursive descent in one pass over the text. A single position, `at_`,
 * moves forward only; parse looks at the next byte and hands over to the reader for that kind of
 * value, which leaves the position just after what it consumed. Any failure throws with that
 * position, so no partial value gets out. The accessors at the end answer with null or false when
 * a value is of another kind, which lets callers probe a document without checking types first.
 */
#include "json_value.h"

#include <cstdlib>

namespace qel {

namespace {

// Deep enough for every report; a deeper document is refused rather than overflowing.
constexpr int most_depth = 64;

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Blanks may follow the outermost value but nothing else, so two values in a row are refused.
    JsonValue document() {
        JsonValue value = parse(0);
        skip_blanks();
        if (at_ < text_.size()) fail("text after the value");
        return value;
    }

  private:
    [[noreturn]] void fail(const std::string &what) const {
        throw JsonError("at byte " + std::to_string(at_) + ": " + what);
    }

    void skip_blanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }

    // Skips blanks even when the byte is not the expected one; that is harmless between tokens but
    // would lose text inside a string, which string() therefore reads by itself.
    bool take(char expected) {
        skip_blanks();
        if (at_ < text_.size() && text_[at_] == expected) return ++at_, true;
        return false;
    }

    void expect(char expected) {
        if (!take(expected)) fail(std::string("expected '") + expected + "'");
    }

    // Does not skip blanks; parse has done so before it tries the words.
    bool take_word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // The outermost value has depth 0 and each array or object adds one for what it holds, so a
    // value inside 64 containers is read and one inside 65 is refused. The check comes before any
    // descent, which bounds the recursion.
    JsonValue parse(int depth) {
        if (depth > most_depth) fail("nested too deep");
        skip_blanks();
        if (at_ >= text_.size()) fail("expected a value");
        char next = text_[at_];
        if (next == '{') return object(depth);
        if (next == '[') return array(depth);
        if (next == '"') return {string()};
        if (take_word("true")) return {true};
        if (take_word("false")) return {false};
        if (take_word("null")) return {nullptr};
        // Whatever starts like no other value is tried as a number, so stray text ends in
        // number()'s "expected a value".
        return {number()};
    }

    JsonValue object(int depth) {
        expect('{');
        auto members = std::make_shared<JsonObject>();
        if (take('}')) return {members};
        do {
            skip_blanks();
            // string() steps over its first byte unchecked, so the quote must be confirmed here.
            if (at_ >= text_.size() || text_[at_] != '"') fail("expected a member's name");
            std::string name = string();
            // A name that occurs twice keeps its last value.
            expect(':');
            (*members)[name] = parse(depth + 1);
        } while (take(','));
        expect('}');
        return {members};
    }

    JsonValue array(int depth) {
        expect('[');
        auto items = std::make_shared<JsonArray>();
        if (take(']')) return {items};
        do items->push_back(parse(depth + 1));
        while (take(','));
        expect(']');
        return {items};
    }

    double number() {
        const char *start = text_.data() + at_;
        // strtod needs a terminated string and the view may not end in one, so up to 64 bytes are
        // copied; how far it read in the copy then moves `at_` in the text.
        std::string digits(start, text_.size() - at_ < 64 ? text_.size() - at_ : 64);
        char *end = nullptr;
        double value = std::strtod(digits.c_str(), &end);
        if (end == digits.c_str()) fail("expected a value");
        at_ += static_cast<std::size_t>(end - digits.c_str());
        return value;
    }

    unsigned hex4() {
        if (at_ + 4 > text_.size()) fail("a \\u escape cut short");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[at_++];
            unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                             : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                             : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                                    : 16;
            if (digit == 16) fail("a \\u escape that is not hexadecimal");
            value = value * 16 + digit;
        }
        return value;
    }

    // A code point below 0x100 is the byte itself; one above it, its UTF-8.
    static void append_code(std::string &out, unsigned code) {
        if (code < 0x100) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            // Four hexadecimal digits reach 0xffff at most, so three bytes suffice: 0x20ac becomes
            // e2 82 ac.
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    std::string string() {
        ++at_;  // the opening quote
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and is reported as a string that is not
            // closed.
            if (at_ >= text_.size()) break;
            char escaped = text_[at_++];
            switch (escaped) {
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': append_code(out, hex4()); break;
                // A quote, a backslash or a slash stands for itself; an escaped quote is consumed
                // here and so does not end the loop.
                default: out += escaped; break;
            }
        }
        if (at_ >= text_.size()) fail("a string that is not closed");
        ++at_;  // the closing quote
        return out;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// The pointer leads into the map that this value shares with its copies, so it must not be used
// after the last of them is gone.
const JsonValue *JsonValue::member(const std::string &name) const {
    const auto *members = std::get_if<std::shared_ptr<JsonObject>>(&held);
    if (members == nullptr) return nullptr;
    auto found = (*members)->find(name);
    return found == (*members)->end() ? nullptr : &found->second;
}

const JsonArray *JsonValue::array() const {
    const auto *items = std::get_if<std::shared_ptr<JsonArray>>(&held);
    return items == nullptr ? nullptr : items->get();
}

const std::string *JsonValue::string() const { return std::get_if<std::string>(&held); }

bool JsonValue::is_true() const {
    const bool *value = std::get_if<bool>(&held);
    return value != nullptr && *value;
}

JsonValue parse_json(std::string_view text) { return Parser(text).document(); }

}  // namespace qel
