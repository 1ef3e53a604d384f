/*
 * Reads words from left to right against a table of options, and calls the matching row's apply,
 * or the operand handler, as it meets them. read_command_line runs one Reader over the environment
 * variable's words and a second over argv. Nothing is held back until the end: when a word is
 * refused, the words before it have already taken effect. The functions that make rows bind their
 * targets by reference, so a target must outlive the table, and the parse functions check a
 * value's text before an apply stores it.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "option_words.h"

namespace qel {

namespace {

const OptionSpec *find_option(const CommandLine &line, const std::string &name) {
    for (const auto &option : line.options) {
        if (std::find(option.names.begin(), option.names.end(), name) != option.names.end()) return &option;
    }
    return nullptr;
}

// A short option with its value attached ("-j4"): the option is the first two bytes.
bool attached_short_value(const std::string &word) {
    return word.size() > 2 && word[0] == '-' && word[1] != '-';
}

class Reader {
  public:
    // `variable`: the words come from that environment variable, which holds options
    // only; empty: they are the command line's.
    Reader(const CommandLine &line, std::vector<std::string> words, std::string variable = "")
        : line_(line), words_(std::move(words)), variable_(std::move(variable)) {}

    void read() {
        if (variable_.empty()) return read_words();
        try {
            read_words();
        } catch (const UsageError &error) {
            // Only a UsageError gains the variable's name; any other exception from an apply
            // passes as it is.
            throw UsageError(variable_ + ": " + error.what());
        }
    }

  private:
    void read_words() {
        bool options_ended = false;
        for (next_ = 0; next_ < words_.size();) {
            std::string word = words_[next_++];
            // A lone "-" and an empty word are operands. Once the options have ended, even a
            // second "--" is one.
            bool option = !options_ended && !word.empty() && word[0] == '-' && word != "-";
            if (!variable_.empty() && (!option || word == "--"))
                throw UsageError("'" + word + "' is not an option (the variable holds options only)");
            if (!option) {
                line_.operand(word);
                // With operands_end_options, the first operand turns the rest into operands: in
                // "prog -x", the -x goes to the operand handler.
                options_ended = options_ended || line_.operands_end_options;
            } else if (word == "--") {
                options_ended = true;
            } else {
                read_option(word);
            }
        }
    }

    void read_option(const std::string &word) {
        std::size_t equals = word.find('=');
        // Splits at the first '=', so a value may hold others: "--opt=a=b" gives "a=b", and
        // "--opt=" gives an empty value. Short options do not split there: "-j=4" gives -j the
        // value "=4".
        if (word.starts_with("--") && equals != std::string::npos) {
            const OptionSpec &option = known(word.substr(0, equals));
            if (!option.takes_value) throw UsageError(word.substr(0, equals) + " takes no value");
            option.apply(word.substr(equals + 1));
            return;
        }
        // The whole word is looked up first, so a table name longer than two bytes is not taken
        // apart as a short option with something attached.
        if (!find_option(line_, word) && attached_short_value(word)) {
            const OptionSpec &option = known(word.substr(0, 2));
            if (option.takes_value) return option.apply(word.substr(2));
            // Short flags run together: "-xv" is "-x -v", and "-xj4" is "-x -j4".
            option.apply("");
            // Each round drops one flag letter, so this ends. The last letter may still take the
            // next word as its value: "-xj 4" is "-x -j 4".
            return read_option("-" + word.substr(2));
        }
        const OptionSpec &option = known(word);
        if (!option.takes_value) return option.apply("");
        if (next_ >= words_.size()) throw UsageError(word + " needs a value");
        // Takes the next word whatever it looks like: "--junit --list" names a file "--list".
        option.apply(words_[next_++]);
    }

    const OptionSpec &known(const std::string &name) {
        const OptionSpec *option = find_option(line_, name);
        if (!option) throw UsageError("unknown option " + name);
        return *option;
    }

    const CommandLine &line_;
    std::vector<std::string> words_;
    std::string variable_;
    std::size_t next_ = 0;
};

}  // namespace

void read_command_line(const CommandLine &line, int argc, char **argv) {
    Reader(line, environment_words(line.environment_variable), line.environment_variable).read();
    // Skips the program's name; with an argc of 0 the range is empty instead of starting past its
    // end.
    Reader(line, std::vector<std::string>(argv + std::min(argc, 1), argv + argc)).read();
}

OptionSpec flag_option(std::vector<std::string> names, OptionHelp help, bool &target) {
    // A flag can only be turned on, so one set in the environment variable cannot be taken back on
    // the command line.
    return {std::move(names), false, [&target](const std::string &) { target = true; }, std::move(help)};
}

OptionSpec value_option(std::vector<std::string> names, OptionHelp help,
                        std::function<void(const std::string &)> apply) {
    return {std::move(names), true, std::move(apply), std::move(help)};
}

OptionSpec path_option(std::vector<std::string> names, OptionHelp help,
                       std::optional<std::filesystem::path> &target) {
    return {std::move(names), true, [&target](const std::string &value) { target = value; }, std::move(help)};
}

OptionSpec action_option(std::vector<std::string> names, OptionHelp help, std::function<void()> apply) {
    return {std::move(names), false, [apply](const std::string &) { apply(); }, std::move(help)};
}

// Inserting may move the rows in memory, so do it before reading: the Reader holds a reference to
// the row it applies.
void insert_after(CommandLine &line, const std::string &after, std::vector<OptionSpec> options) {
    auto at = std::find_if(line.options.begin(), line.options.end(), [&](const OptionSpec &option) {
        return std::find(option.names.begin(), option.names.end(), after) != option.names.end();
    });
    // The end iterator must not be advanced; left alone, it makes the insert append.
    if (at != line.options.end()) ++at;
    line.options.insert(at, std::make_move_iterator(options.begin()), std::make_move_iterator(options.end()));
}

void report_usage_error(const std::string &tool, const std::string &message) {
    std::fprintf(stderr, "%s: %s; try '%s --help'\n", tool.c_str(), message.c_str(), tool.c_str());
}

void print_version(const std::string &tool) { std::printf("%s %s\n", tool.c_str(), QEL_VERSION); }

unsigned parse_jobs(const std::string &option, const std::string &text) {
    // The tests before std::stoul leave it one to four digits, so it cannot throw, and signs and
    // spaces, which it would accept, are refused. "0008" is 8; "00008" is too long.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(text) < 1 || std::stoul(text) > most_jobs) {
        throw UsageError(option + ": '" + text + "' is not a number of jobs from 1 to " +
                         std::to_string(most_jobs));
    }
    return static_cast<unsigned>(std::stoul(text));
}

std::chrono::nanoseconds parse_seconds(const std::string &option, const std::string &text) {
    std::size_t used = 0;
    double seconds = 0;
    try {
        seconds = std::stod(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    // "5s" fails because one of its two characters was used. Empty text matches on length, 0 and
    // 0, but its seconds stay 0 and fail the range. The negated comparison also refuses NaN.
    if (used != text.size() || !(seconds >= 0.001) || seconds > 86400) {
        throw UsageError(option + ": '" + text + "' is not a number of seconds from 0.001 to 86400");
    }
    // The greatest value, 86400 s, is 8.64e13 ns and fits in a long long; any fraction of a
    // nanosecond is cut off.
    return std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9));
}

std::size_t parse_count(const std::string &option, const std::string &text) {
    // Nine digits at most keep the number below 2^32, so std::stoul cannot overflow even where
    // unsigned long has 32 bits.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(text) < 1) {
        throw UsageError(option + ": '" + text + "' is not a count from 1");
    }
    return std::stoul(text);
}

}  // namespace qel
