// Reading the timed actions of a play script.
#include "PlayScript.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Arguments.h"
#include "NumberText.h"

namespace ffhost {
namespace {

// Pairs a script's key word with the action the window binds to that key.
struct KeyName {
    const char* name;
    PlayKey key;
};

// Matched against the lowercased name; there is no entry for Escape, so a script quits with "q" or
// the quit action.
const KeyName kKeyNames[] = {
    {"space", PlayKey::Pause}, {"left", PlayKey::StepBack}, {"right", PlayKey::StepOn},
    {"r", PlayKey::Restart},   {"s", PlayKey::Save},        {"f", PlayKey::Fullscreen},
    {"t", PlayKey::Sections},  {"v", PlayKey::Record},      {"q", PlayKey::Quit},
};

std::string Trim(const std::string& text) {
    // std::isspace treats tabs and a trailing carriage return as space too; text that is all space
    // gives an empty string.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto first = std::find_if(text.begin(), text.end(), notSpace);
    const auto last = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Splits "WORD REST" at the first run of spaces; REST keeps its inner spaces.
void SplitWord(const std::string& text, std::string* word, std::string* rest) {
    // "30 save frame.png" gives "30" and "save frame.png"; text with no space or tab becomes the
    // word, with an empty rest.
    const std::size_t space = text.find_first_of(" \t");
    *word = text.substr(0, space);
    *rest = space == std::string::npos ? std::string() : Trim(text.substr(space));
}

bool EndsWithPng(const std::string& path) {
    // Needs a name before the suffix, so ".png" alone fails, and the case of the suffix does not
    // matter: "A.PNG" passes.
    return path.size() > 4 && Lower(path.substr(path.size() - 4)) == ".png";
}

// An argument in double or single quotes, as a shell would take it on the command line:
// 'param "Mask Source=Luma Key"' sets what --param "Mask Source=Luma Key" sets.
std::string Unquote(const std::string& text) {
    // Strips only a matching pair at both ends: "'a" stays as it is, and quotes inside are kept
    // with no escapes.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// The verb arrives lowercased; the kind is set even when the argument is rejected, since a false
// return discards the action.
bool ParseArgument(ScriptAction* action, const std::string& verb, const std::string& quoted,
                   std::string* problem) {
    const std::string argument = Unquote(quoted);
    using Kind = ScriptAction::Kind;
    if (verb == "param") {
        action->kind = Kind::Param;
        action->text = argument;
        // find succeeding means the text is not empty, so front is safe; "=5" is rejected, while
        // "Gain=" passes here and is checked against the plug-in later.
        if (argument.find('=') != std::string::npos && argument.front() != '=') return true;
        *problem = "param wants NAME=VALUE, such as 'param Palette=Fire'";
    } else if (verb == "key") {
        action->kind = Kind::Key;
        if (PlayKeyByName(argument, &action->key)) return true;
        *problem = "key wants one of space, left, right, r, s, f, t, v, q";
    } else if (verb == "save") {
        action->kind = Kind::Save;
        action->text = argument;
        if (EndsWithPng(argument)) return true;
        *problem = "save wants a .png file name, such as 'save frame.png'";
    } else if (verb == "screenshot") {
        action->kind = Kind::Screenshot;
        action->text = argument;
        if (EndsWithPng(argument)) return true;
        *problem = "screenshot wants a .png file name, such as 'screenshot window.png'";
    } else if (verb == "wait-reload") {
        action->kind = Kind::WaitReload;
        // With no number the wait is kDefaultReloadWait; 0, negative numbers and anything over
        // kMaxReloadWait are rejected.
        action->seconds = kDefaultReloadWait;
        if (argument.empty() || (ParseNumber(argument, &action->seconds) && action->seconds > 0.0 &&
                                 action->seconds <= kMaxReloadWait)) {
            return true;
        }
        *problem = "wait-reload wants seconds above 0 and at most " + FormatNumber(kMaxReloadWait);
    } else if (verb == "quit") {
        action->kind = Kind::Quit;
        if (argument.empty()) return true;
        *problem = "quit takes nothing after it";
    } else {
        *problem = "unknown action '" + verb + "': use param, key, save, screenshot, wait-reload or quit";
    }
    return false;
}

bool ParseLine(const std::string& line, int number, ScriptAction* action, std::string* error) {
    std::string tickText, rest, verb, argument;
    SplitWord(line, &tickText, &rest);
    SplitWord(rest, &verb, &argument);
    std::string problem;
    int tick = -1;
    // The tick must be a whole number from 0 to kMaxFrames.
    if (!ParseInteger(tickText, &tick) || tick < 0 || tick > kMaxFrames) {
        problem = "a line starts with the window frame, a whole number from 0 to " +
                  std::to_string(kMaxFrames) + ", as in '30 save frame.png'";
    } else if (verb.empty()) {
        problem = "an action follows the frame: param, key, save, screenshot, wait-reload or quit";
    } else {
        action->tick = tick;
        action->line = number;
        // Only the verb is lowercased, so "SAVE Frame.png" keeps the file name's case.
        if (ParseArgument(action, Lower(verb), argument, &problem)) return true;
    }
    *error = "script line " + std::to_string(number) + " ('" + line + "'): " + problem;
    return false;
}

}  // namespace

bool PlayKeyByName(const std::string& name, PlayKey* key) {
    const std::string lower = Lower(name);
    for (const KeyName& known : kKeyNames) {
        if (lower == known.name) {
            *key = known.key;
            return true;
        }
    }
    return false;
}

// Line numbers count blank and comment lines too, so messages match the file. Everything from the
// first '#' on a line is dropped, inside quotes as well. Parsing stops at the first bad line, and
// the stable sort keeps lines of one tick in file order.
bool ParsePlayScript(const std::string& text, std::vector<ScriptAction>* actions, std::string* error) {
    actions->clear();
    std::istringstream lines(text);
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number) {
        const std::string line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        ScriptAction action;
        if (!ParseLine(line, number, &action, error)) return false;
        actions->push_back(action);
    }
    std::stable_sort(actions->begin(), actions->end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.tick < b.tick; });
    return true;
}

bool LoadPlayScript(const std::string& path, std::vector<ScriptAction>* actions, std::string* error) {
    // Opened in binary; a carriage return left at the end of a line is later removed by Trim.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read the script '" + path + "'";
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ParsePlayScript(text, actions, error);
}

}  // namespace ffhost
