// --help as the table of options makes it: names and value under their group's heading,
// texts filled to the width and aligned at the tool's column (or after two blanks when
// the names reach it), forced breaks kept; and what the table leaves undescribed.
#include "help_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

qel::OptionSpec option(std::vector<std::string> names, bool takes_value, qel::OptionHelp help) {
    return {std::move(names), takes_value, [](const std::string &) {}, std::move(help)};
}

qel::CommandLine example() {
    qel::CommandLine line;
    line.tool = "tool";
    line.help = {"[THING...]", "does things", "Does things\nto things.", "Notes.", "0 fine, 1 not.", 14, ""};
    line.options = {
        option({"-j", "--jobs"}, true,
               {"N",
                "at most N at once; a text long enough to need a second line, and a third one as well "
                "since it goes on",
                "Running"}),
        option({"--very-long-option"}, true, {"VALUE", "after two blanks"}),
        option({"-v"}, false, {"", "more", "Writing"}),
    };
    return line;
}

TEST(HelpText, FillsAlignsAndGroupsTheOptionsOfTheTable) {
    EXPECT_EQ(qel::help_text(example()),
              "usage: tool [OPTION...] [THING...]\n"
              "Does things\n"
              "to things.\n"
              "\n"
              "Running:\n"
              "  -j, --jobs N  at most N at once; a text long enough to need a second line, and a\n"
              "              third one as well since it goes on\n"
              "  --very-long-option VALUE  after two blanks\n"
              "\n"
              "Writing:\n"
              "  -v          more\n"
              "\n"
              "Notes.\n"
              "\n"
              "Exit status: 0 fine, 1 not.\n");
}

TEST(HelpText, NamesTheOptionsThatSayNothingOfThemselves) {
    qel::CommandLine line = example();
    EXPECT_EQ(qel::undescribed_options(line), "");
    line.options.push_back(option({"--silent"}, false, {}));
    line.options.push_back(option({"--file"}, true, {"", "a value without a name"}));
    line.options.push_back(option({"--flag"}, false, {"X", "a flag with a value's name"}));
    EXPECT_EQ(qel::undescribed_options(line), "--silent\n--file\n--flag X\n");
}

}  // namespace
