/*
 * Walks the text once, gathering the current word in a buffer that plain, quoted and escaped
 * pieces extend and a blank ends. Pieces that touch join, so a'b c'd gives the single word "ab
 * cd". Errors surface as UsageError, prefixed with the variable's name.
 */
#include "option_words.h"

#include <cstdlib>
#include <cstring>

#include "command_line.h"

namespace qel {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

class Splitter {
  public:
    Splitter(const std::string &text, const std::string &variable) : text_(text), variable_(variable) {}

    std::vector<std::string> split() {
        while (at_ < text_.size()) {
            if (is_blank(text_[at_])) {
                end_word();
                ++at_;
            } else {
                // Set before the piece is read, because '' appends nothing and must still count as
                // a word.
                in_word_ = true;
                read_piece();
            }
        }
        // The last word may have no blank after it; after trailing blanks this call adds nothing.
        end_word();
        return words_;
    }

  private:
    void read_piece() {
        char c = text_[at_++];
        if (c == '\'') return single_quoted();
        if (c == '"') return double_quoted();
        word_ += c == '\\' ? next("a backslash at its end escapes nothing") : c;
    }

    void single_quoted() {
        std::size_t close = text_.find('\'', at_);
        if (close == std::string::npos) unclosed();
        word_.append(text_, at_, close - at_);
        at_ = close + 1;
    }

    void double_quoted() {
        for (;;) {
            if (at_ >= text_.size()) unclosed();
            char c = text_[at_++];
            if (c == '"') return;
            // Before any other byte the backslash stays, so "a\n" in double quotes gives three
            // bytes: a, the backslash and n.
            if (c == '\\' && at_ < text_.size() && std::strchr("\"\\$`", text_[at_]) != nullptr)
                c = text_[at_++];
            word_ += c;
        }
    }

    char next(const char *why_missing) {
        if (at_ >= text_.size()) throw UsageError(variable_ + ": " + why_missing);
        return text_[at_++];
    }

    [[noreturn]] void unclosed() { throw UsageError(variable_ + ": a quote is not closed"); }

    void end_word() {
        if (in_word_) words_.push_back(word_);
        word_.clear();
        in_word_ = false;
    }

    // Both are references, so the text and the name must outlive the splitter; it is used within a
    // single expression.
    const std::string &text_;
    const std::string &variable_;
    std::size_t at_ = 0;
    std::string word_;
    bool in_word_ = false;  // a word has begun, perhaps an empty one ('')
    std::vector<std::string> words_;
};

}  // namespace

std::vector<std::string> split_option_words(const std::string &text, const std::string &variable) {
    return Splitter(text, variable).split();
}

std::vector<std::string> environment_words(const std::string &variable) {
    // An empty variable name gives no words, without a lookup.
    const char *value = variable.empty() ? nullptr : std::getenv(variable.c_str());
    if (value == nullptr) return {};
    return split_option_words(value, variable);
}

}  // namespace qel
