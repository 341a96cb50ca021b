// The timed actions of `ffhost play --script FILE`, read whole before the window opens so that a
// mistake in the file is a usage error with its line number, never a surprise halfway through.
#pragma once

#include <string>
#include <vector>

namespace ffhost {

// What a key of the play window does; a script's "key" action names the same keys.
enum class PlayKey { Pause, StepBack, StepOn, Restart, Save, Fullscreen, Sections, Record, Quit };

struct ScriptAction {
    enum class Kind { Param, Key, Save, Screenshot, WaitReload, Quit };
    int tick = 0;  // the window frame, from 0, after which the action happens
    Kind kind = Kind::Quit;
    std::string text;  // Param: NAME=VALUE; Save, Screenshot: the PNG path
    PlayKey key = PlayKey::Pause;
    double seconds = 0.0;  // WaitReload: how long to wait at most
    int line = 0;          // in the file, for messages
};

constexpr double kDefaultReloadWait = 60.0;
constexpr double kMaxReloadWait = 3600.0;

// "space", "left", "right", "r", "s", "f", "t", "v", "q", in any case.
bool PlayKeyByName(const std::string& name, PlayKey* key);

// Parses the script's text into actions ordered by tick (actions of one tick keep their order).
// On a mistake says which line and how to write it.
bool ParsePlayScript(const std::string& text, std::vector<ScriptAction>* actions, std::string* error);

// Reads and parses the file at `path`.
bool LoadPlayScript(const std::string& path, std::vector<ScriptAction>* actions, std::string* error);

}  // namespace ffhost
