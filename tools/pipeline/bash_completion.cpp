#include "bash_completion.h"

namespace qel {

namespace {

// The values completed as paths or commands; any other value is the user's to type.
const char *const path_values[] = {"DIR", "FILE", "COMMAND"};

bool completed_value(const std::string &value) {
    for (const char *each : path_values)
        if (value == each) return true;
    return false;
}

// The names of the options with a value that `wanted` accepts, as a case pattern
// ("--runtime|--programs").
template <typename Wanted>
std::string names_where(const CommandLine &line, Wanted wanted) {
    std::string names;
    for (const auto &option : line.options) {
        if (!option.takes_value || !wanted(option.help.value)) continue;
        for (const auto &name : option.names) names += (names.empty() ? "" : "|") + name;
    }
    return names;
}

std::string names_with_value(const CommandLine &line, const std::string &value) {
    return names_where(line, [&](const std::string &each) { return each == value; });
}

std::string every_name(const CommandLine &line) {
    std::string names;
    for (const auto &option : line.options)
        for (const auto &name : option.names) names += (names.empty() ? "" : " ") + name;
    return names;
}

// The value of the option just before the word being completed (after "--opt" or "--opt=").
std::string value_cases(const CommandLine &line) {
    std::string cases;
    auto add = [&](const std::string &names, const std::string &reply) {
        if (!names.empty()) cases += "        " + names + ") " + reply + "; return ;;\n";
    };
    add(names_with_value(line, "DIR"), "COMPREPLY=($(compgen -d -- \"$cur\")); compopt -o filenames");
    add(names_with_value(line, "FILE"), "COMPREPLY=($(compgen -f -- \"$cur\")); compopt -o filenames");
    add(names_with_value(line, "COMMAND"), "COMPREPLY=($(compgen -c -- \"$cur\"))");
    add(names_where(line, [](const std::string &value) { return !completed_value(value); }), "COMPREPLY=()");
    return "    case $prev in\n" + cases + "    esac\n";
}

// Once a word names the program, every word after it is the program's: a path.  An
// option's value is skipped, after the '=' that bash splits off too.
std::string after_the_program(const CommandLine &line) {
    if (!line.operands_end_options) return "";
    return "    local i=1\n"
           "    while ((i < cword)); do\n"
           "        case ${COMP_WORDS[i]} in\n"
           "            " +
           names_where(line, [](const std::string &) { return true; }) +
           ") [[ ${COMP_WORDS[i + 1]} == = ]] && ((i += 1)); ((i += 2)); continue ;;\n"
           "            -*) ((i += 1)); continue ;;\n"
           "        esac\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\")); compopt -o filenames; return\n"
           "    done\n";
}

// The operands: the first words of TOOL --list, each with what it belongs to (the part
// before its first dot: the program of a case, the operation of a probe case).
std::string operands(const CommandLine &line) {
    if (line.help.names_from.empty()) return "";
    std::string reply =
        "    local tool\n"
        "    tool=$(type -P -- \"${COMP_WORDS[0]}\") || return\n"
        "    COMPREPLY=($(compgen -W \"$(\"${tool%/*}/" +
        line.help.names_from +
        "\" --list 2>/dev/null | awk '{ print $1; sub(/\\..*/, \"\", $1); print $1 }' | sort -u)\""
        " -- \"$cur\"))\n";
    if (line.operands_end_options)
        reply += "    COMPREPLY+=($(compgen -f -- \"$cur\")); compopt -o filenames\n";
    return reply;
}

}  // namespace

std::string bash_completion(const CommandLine &line) {
    std::string function = "_" + line.tool;
    return "# bash completion for " + line.tool + ", made from its table of options\n" + function + "() {\n" +
           "    local IFS=$'\\n' cword=$COMP_CWORD cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
           "    ((cword > 0)) && prev=${COMP_WORDS[cword - 1]}\n"
           "    # bash splits --opt=value at the '='\n"
           "    if [[ $cur == = ]]; then\n"
           "        cur=\n"
           "    elif [[ $prev == = ]] && ((cword > 1)); then\n"
           "        prev=${COMP_WORDS[cword - 2]}\n"
           "    fi\n" +
           after_the_program(line) + value_cases(line) +
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(IFS=' ' compgen -W '" +
           every_name(line) +
           "' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n" +
           operands(line) + "}\ncomplete -F " + function + " " + line.tool + "\n";
}

}  // namespace qel
