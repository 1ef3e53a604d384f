/*
 * Joins the two word lists into a new one, in order, leaving both inputs unchanged.
 */
#include "wrapped_command.h"

namespace qel {

std::vector<std::string> wrapped_command(const std::vector<std::string> &wrapper,
                                         const std::vector<std::string> &command) {
    std::vector<std::string> words = wrapper;
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

}  // namespace qel
