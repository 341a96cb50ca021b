// Reading play scripts: the actions in order, and every mistake named with its line.
#include <gtest/gtest.h>

#include "Arguments.h"
#include "PlayScript.h"

namespace ffhost {
namespace {

using Kind = ScriptAction::Kind;

// Actions come out ordered by tick, and lines sharing a tick keep their file order (the two tick-2
// lines stay param then save); comment and blank lines yield nothing, key names are read without
// regard to case (SPACE gives Pause), and the trailing \r of a CRLF line is dropped, so the file
// name is "w.png".
TEST(PlayScript, ReadsActionsInTickOrderKeepingTheOrderWithinATick) {
    std::vector<ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(
        ParsePlayScript("# a comment line\n"
                        "5 quit\n"
                        "\n"
                        "  2   param \"Line Width=0.7\"   # set it\n"
                        "2 save 'out/a b.png'\n"
                        "0 key SPACE\n"
                        "3 wait-reload 2.5\n"
                        "4 wait-reload\n"
                        "4 screenshot w.png\r\n",
                        &actions, &error))
        << error;
    ASSERT_EQ(actions.size(), 7u);
    EXPECT_EQ(actions[0].kind, Kind::Key);
    EXPECT_EQ(actions[0].key, PlayKey::Pause);
    EXPECT_EQ(actions[0].line, 6);
    EXPECT_EQ(actions[1].kind, Kind::Param);
    EXPECT_EQ(actions[1].text, "Line Width=0.7");  // quotes taken as a shell takes them
    EXPECT_EQ(actions[2].kind, Kind::Save);
    EXPECT_EQ(actions[2].text, "out/a b.png");
    EXPECT_EQ(actions[3].seconds, 2.5);
    // wait-reload with no number takes kDefaultReloadWait.
    EXPECT_EQ(actions[4].seconds, kDefaultReloadWait);
    EXPECT_EQ(actions[5].kind, Kind::Screenshot);
    EXPECT_EQ(actions[5].text, "w.png");
    EXPECT_EQ(actions[6].kind, Kind::Quit);
    EXPECT_EQ(actions[6].tick, 5);
}

// Each message need only be found inside the error; the error names the line by number and quotes
// it, and "\n3" shows the empty first line still being counted.
TEST(PlayScript, MistakesNameTheLineAndTheFix) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"x save a.png", "line 1 ('x save a.png'): a line starts with the window frame"},
        {"-1 quit", "a whole number from 0"},
        {"99999999999 quit", "a whole number from 0"},
        {"\n3", "line 2 ('3'): an action follows the frame"},
        {"1 jump", "unknown action 'jump'"},
        {"1 param Gain", "param wants NAME=VALUE"},
        {"1 param =1", "param wants NAME=VALUE"},
        {"1 key x", "key wants one of space"},
        {"1 key", "key wants one of space"},
        {"1 save a.jpg", "save wants a .png file name"},
        {"1 save", "save wants a .png file name"},
        {"1 screenshot", "screenshot wants a .png file name"},
        {"1 wait-reload 0", "wait-reload wants seconds above 0"},
        {"1 wait-reload nan", "wait-reload wants seconds above 0"},
        {"1 wait-reload inf", "wait-reload wants seconds above 0"},
        {"1 wait-reload 1e9", "wait-reload wants seconds above 0"},
        {"1 quit now", "quit takes nothing after it"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptAction> actions;
        std::string error;
        EXPECT_FALSE(ParsePlayScript(c.text, &actions, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(PlayScript, AMissingFileIsSaid) {
    std::vector<ScriptAction> actions;
    std::string error;
    EXPECT_FALSE(LoadPlayScript("no/such/script.txt", &actions, &error));
    EXPECT_NE(error.find("cannot read the script 'no/such/script.txt'"), std::string::npos) << error;
}

// Render's input options (--size, --param) land in command.render and play's own (--fast,
// --script, --every-frame) in command.play; output options are refused for play, and an empty
// --script value is refused as naming no file.
TEST(PlayArguments, TakeRendersInputOptionsButNoOutputs) {
    Command command;
    std::string error;
    ASSERT_TRUE(ParseArguments({"play", "fx.so", "--size", "320x180", "--param", "Gain=1", "--fast",
                                "--script", "s.txt", "--background", "#102030", "--every-frame"},
                               &command, &error))
        << error;
    EXPECT_EQ(command.kind, CommandKind::Play);
    EXPECT_EQ(command.render.size->width, 320u);
    EXPECT_EQ(command.render.params, std::vector<std::string>{"Gain=1"});
    EXPECT_TRUE(command.play.fast);
    EXPECT_TRUE(command.play.everyFrame);
    EXPECT_EQ(command.play.script, "s.txt");
    // play has no output, so render.output stays unset.
    EXPECT_FALSE(command.render.output);
    for (const char* option : {"-o", "--contact-sheet", "--frames", "-y"}) {
        EXPECT_FALSE(ParseArguments({"play", "fx.so", option, "x"}, &command, &error)) << option;
        EXPECT_NE(error.find("for play"), std::string::npos) << error;
    }
    EXPECT_FALSE(ParseArguments({"play", "fx.so", "--script", ""}, &command, &error));
    EXPECT_NE(error.find("--script wants a file"), std::string::npos) << error;
}

}  // namespace
}  // namespace ffhost
