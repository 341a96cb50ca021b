/*
 * Tests the ffhost command-line parser through ParseArguments and its helpers ClassifyInput,
 * ClassifyOutput, ParseBackground and ClipPartArguments, checking the Command each argument list
 * produces. ParseArguments fills a Command and an error string and returns false on bad usage; the
 * tests read the render, validate and bench sub-structures that match the parsed command kind. The
 * UsageErrors table pins the exact words each error message must contain, so rewording a message
 * in the parser means updating that table. Path kinds are judged by shape alone, so no file needs
 * to exist for these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Arguments.h"

namespace ffhost {
namespace {

// Uses EXPECT rather than ASSERT, so a failed parse still returns the partly filled command and
// the calling test goes on; the parser's error text is printed with the failure.
Command MustParse(const std::vector<std::string>& args) {
    Command command;
    std::string error;
    EXPECT_TRUE(ParseArguments(args, &command, &error)) << error;
    return command;
}

// Mixes the separate "--opt value" form with the joined "--opt=value" form, plus the short -q, in
// one render command.
TEST(Arguments, RenderTakesEveryOptionInBothSpellings) {
    const Command c = MustParse({"render",
                                 "fx.so",
                                 "--input",
                                 "clip.mov",
                                 "--output=out.mp4",
                                 "--size",
                                 "640x360",
                                 "--frames",
                                 "48",
                                 "--fps=24",
                                 "--bpm",
                                 "128.5",
                                 "--param",
                                 "Palette=Fire",
                                 "--param",
                                 "Render Scale=50%",
                                 "--background",
                                 "#102030",
                                 "--contact-sheet",
                                 "s.png",
                                 "--sheet-columns",
                                 "6",
                                 "--sheet-tiles",
                                 "18",
                                 "--realtime",
                                 "-q"});
    EXPECT_EQ(c.kind, CommandKind::Render);
    EXPECT_EQ(c.plugin, "fx.so");
    // A .mov input is classified as video from its extension alone.
    EXPECT_EQ(c.render.input.kind, InputKind::Video);
    ASSERT_TRUE(c.render.output);
    EXPECT_EQ(c.render.output->kind, OutputKind::Video);
    EXPECT_EQ(c.render.output->path, "out.mp4");
    ASSERT_TRUE(c.render.size);
    EXPECT_EQ(c.render.size->width, 640u);
    EXPECT_EQ(c.render.size->height, 360u);
    EXPECT_EQ(c.render.frames, 48);
    EXPECT_EQ(c.render.fps, 24.0);
    EXPECT_EQ(c.render.bpm, 128.5);
    // --param may repeat; values keep their order and may hold spaces and a percent sign.
    EXPECT_EQ(c.render.params, (std::vector<std::string>{"Palette=Fire", "Render Scale=50%"}));
    EXPECT_EQ(c.render.background.kind, Background::Kind::Colour);
    // "#102030" is read as three hex pairs: 0x10, 0x20, 0x30, that is 16, 32 and 48.
    EXPECT_EQ(c.render.background.red, 0x10);
    EXPECT_EQ(c.render.background.green, 0x20);
    EXPECT_EQ(c.render.background.blue, 0x30);
    EXPECT_EQ(c.render.contactSheet, "s.png");
    EXPECT_EQ(c.render.sheetColumns, 6);
    EXPECT_EQ(c.render.sheetTiles, 18);
    EXPECT_TRUE(c.render.realtime);
    EXPECT_TRUE(c.render.quiet);
}

// With only a plug-in given, render reads the demo input, writes into the default frame folder and
// draws over a checker background.
TEST(Arguments, RenderDefaultsToTheDemoIntoAFrameFolder) {
    const Command c = MustParse({"render", "fx.so"});
    EXPECT_EQ(c.render.input.kind, InputKind::Demo);
    ASSERT_TRUE(c.render.output);
    EXPECT_EQ(c.render.output->kind, OutputKind::PngFolder);
    EXPECT_EQ(c.render.output->path, kDefaultOutputFolder);
    // Size, frame count and frame rate stay unset, leaving them to be chosen later.
    EXPECT_FALSE(c.render.size || c.render.frames || c.render.fps);
    EXPECT_EQ(c.render.bpm, 120.0);
    EXPECT_EQ(c.render.background.kind, Background::Kind::Checker);

    // A contact sheet alone replaces the default frame folder.
    EXPECT_FALSE(MustParse({"render", "fx.so", "--contact-sheet", "s.png"}).render.output);
}

// Help is reached three ways: --help alone, "help TOPIC", and "COMMAND --help". The last works
// even though render would otherwise require a plug-in.
TEST(Arguments, HelpVersionAndInfo) {
    EXPECT_EQ(MustParse({"--help"}).kind, CommandKind::Help);
    EXPECT_EQ(MustParse({"help", "render"}).helpTopic, "render");
    const Command renderHelp = MustParse({"render", "--help"});
    EXPECT_EQ(renderHelp.kind, CommandKind::Help);
    EXPECT_EQ(renderHelp.helpTopic, "render");
    EXPECT_EQ(MustParse({"--version"}).kind, CommandKind::Version);
    const Command info = MustParse({"info", "fx.so", "--json"});
    EXPECT_EQ(info.kind, CommandKind::Info);
    EXPECT_TRUE(info.json);
}

// Every usage error: the arguments, and words the message must hold so the user can fix it.
struct UsageCase {
    std::vector<std::string> args;
    // Substrings that must each appear somewhere in the error message, in any order.
    std::vector<std::string> mentions;
};

class UsageErrors : public testing::TestWithParam<UsageCase> {};

// The parse must fail, and the error must contain every listed word; an empty mentions list would
// only check the failure.
TEST_P(UsageErrors, NameTheProblemAndTheFix) {
    Command command;
    std::string error;
    ASSERT_FALSE(ParseArguments(GetParam().args, &command, &error));
    for (const std::string& word : GetParam().mentions)
        EXPECT_NE(error.find(word), std::string::npos) << error;
}

// Cases cover missing or unknown commands, typos answered with the nearest options, an option
// standing where a value belongs, ranges such as --frames 1 to 1000000 and --size sides 1 to 8192,
// "nan", "inf" and zero denominators in numbers, "-" refused for input and output, contradicting
// -y and --no-overwrite, -ss and -t only for a video input, encoder options only for a video
// output, and an .mp4 output refused with a transparent background.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    testing::Values(
        UsageCase{{}, {"no command", "ffhost render PLUGIN"}},
        UsageCase{{"draw", "fx.so"}, {"unknown command 'draw'", "ffhost info PLUGIN"}},
        UsageCase{{"render"}, {"needs the plug-in library", "ffhost render path/to/"}},
        UsageCase{{"render", "--frames", "3"}, {"needs the plug-in library"}},
        UsageCase{{"info", "fx.so", "--frames", "3"}, {"unknown option '--frames' for info"}},
        UsageCase{{"render", "fx.so", "--colour", "red"},
                  {"unknown option '--colour'", "ffhost render --help"}},
        UsageCase{{"render", "fx.so", "extra", "-q"}, {"unexpected argument 'extra'", "last argument"}},
        UsageCase{{"render", "fx.so", "-o", "a/", "b.mp4"}, {"two outputs", "'b.mp4'", "'a/'"}},
        UsageCase{{"render", "fx.so", "-o", "-"}, {"--output -", "standard output", "file or folder"}},
        UsageCase{{"render", "fx.so", "-"}, {"--output -", "standard output"}},
        UsageCase{{"render", "fx.so", "-i", "-"}, {"--input -", "standard input"}},
        // An option where a value belongs: the value was forgotten.
        UsageCase{{"render", "fx.so", "--input", "-q"}, {"--input needs a value"}},
        UsageCase{{"render", "fx.so", "-o", "--frames", "3"}, {"-o needs a value"}},
        UsageCase{{"render", "fx.so", "--inptu", "a.png"},
                  {"unknown option '--inptu'", "did you mean '--input' or '--input2'?"}},
        UsageCase{{"render", "fx.so", "--framse", "3"}, {"did you mean '--frames'?"}},
        UsageCase{{"render", "fx.so", "-crf", "70"}, {"-crf", "0 (best", "'70'"}},
        UsageCase{{"render", "fx.so", "-crf", "nan"}, {"-crf"}},
        UsageCase{{"render", "fx.so", "-c:v", "x;rm"}, {"-c:v", "ffmpeg -encoders"}},
        UsageCase{{"render", "fx.so", "-pix_fmt", ""}, {"-pix_fmt"}},
        UsageCase{{"render", "fx.so", "--frames"}, {"--frames needs a value"}},
        UsageCase{{"render", "fx.so", "--frames", "0"}, {"--frames", "1 to 1000000", "'0'"}},
        UsageCase{{"render", "fx.so", "--frames", "2.5"}, {"whole number"}},
        UsageCase{{"render", "fx.so", "--frames", "99999999999"}, {"--frames"}},
        UsageCase{{"render", "fx.so", "--size", "1280"}, {"WIDTHxHEIGHT", "1280x720", "'1280'"}},
        UsageCase{{"render", "fx.so", "--size", "0x720"}, {"sides from 1 to 8192"}},
        UsageCase{{"render", "fx.so", "--size", "9000x10"}, {"sides from 1 to 8192"}},
        UsageCase{{"render", "fx.so", "--size", "-4x-4"}, {"--size"}},
        UsageCase{{"render", "fx.so", "--fps", "0"}, {"--fps", "above 0"}},
        UsageCase{{"render", "fx.so", "--fps", "nan"}, {"--fps"}},
        UsageCase{{"render", "fx.so", "--fps", "inf"}, {"--fps"}},
        UsageCase{{"render", "fx.so", "--bpm", "-120"}, {"--bpm", "above 0"}},
        UsageCase{{"render", "fx.so", "--bpm", "1e9"}, {"at most 1000"}},
        UsageCase{{"render", "fx.so", "--param", "Palette"}, {"NAME=VALUE", "Palette=Fire"}},
        UsageCase{{"render", "fx.so", "--param", "=3"}, {"NAME=VALUE"}},
        UsageCase{{"render", "fx.so", "--input", "photo.tiff"},
                  {"'photo.tiff'", ".png or .jpg file", ".mp4"}},
        UsageCase{{"render", "fx.so", "--input", "f/%04d.tif"}, {"one number field", "%04d", ".jpg"}},
        UsageCase{{"render", "fx.so", "--output", "f/%04d.jpg"}, {"end in .png"}},
        UsageCase{{"render", "fx.so", "other.so"}, {"unexpected argument 'other.so'", "one plug-in path"}},
        UsageCase{{"help", "bogus"}, {"no help on 'bogus'", "ffhost help render", "ffhost help validate"}},
        UsageCase{{"render", "fx.so", "--fps", "30000/0"}, {"--fps", "30000/1001"}},
        UsageCase{{"render", "fx.so", "--fps", "/1001"}, {"--fps"}},
        UsageCase{{"render", "fx.so", "-y", "--no-overwrite"}, {"-y (--overwrite)", "contradict"}},
        UsageCase{{"validate"}, {"validate needs the plug-in library"}},
        UsageCase{{"validate", "fx.so", "--frames", "2"}, {"unknown option '--frames' for validate"}},
        UsageCase{{"validate", "fx.so", "--repeat", "0"}, {"--repeat", "1 to 1000"}},
        UsageCase{{"validate", "fx.so", "--seed", "-1"}, {"--seed", "whole number"}},
        UsageCase{{"validate", "fx.so", "--frame-budget", "0"}, {"--frame-budget", "above 0"}},
        UsageCase{{"validate", "fx.so", "--only", "values,,events"}, {"--only", "separated by commas"}},
        UsageCase{{"validate", "fx.so", "--skip", ""}, {"--skip", "separated by commas"}},
        UsageCase{{"validate", "fx.so", "--junit", ""}, {"--junit wants a file name"}},
        UsageCase{{"render", "fx.so", "--input", "f/%d_%d.png"}, {"one number field"}},
        UsageCase{{"render", "fx.so", "--output", "out.tiff"}, {"cannot write 'out.tiff'", "a .png file"}},
        UsageCase{{"render", "fx.so", "--output", "out/%04d.exr"}, {"end in .png"}},
        UsageCase{{"render", "fx.so", "--output", ""}, {"--output is empty"}},
        UsageCase{{"render", "fx.so", "--contact-sheet", "sheet.jpg"}, {"--contact-sheet", ".png"}},
        UsageCase{{"render", "fx.so", "--sheet-columns", "0"}, {"--sheet-columns", "1 to 64"}},
        UsageCase{{"render", "fx.so", "--sheet-tiles", "5000"}, {"--sheet-tiles", "1 to 1024"}},
        UsageCase{{"render", "fx.so", "--background", "#12345"}, {"#RRGGBB", "R,G,B"}},
        UsageCase{{"render", "fx.so", "--background", "10,20,300"}, {"0 to 255"}},
        UsageCase{{"render", "fx.so", "--host-time", "minutes"},
                  {"--host-time", "ms or seconds", "'minutes'"}},
        UsageCase{{"info", "fx.so", "--host-time", "s"}, {"unknown option '--host-time' for info"}},
        UsageCase{{"render", "fx.so", "-i", "c.mp4", "-ss", "1:75"},
                  {"-ss (--start) wants a time", "[HH:]MM:SS"}},
        UsageCase{{"render", "fx.so", "-i", "c.mp4", "-ss", "-2"}, {"-ss (--start) wants a time"}},
        UsageCase{{"render", "fx.so", "-i", "c.mp4", "-t", "0"}, {"-t (--length) wants a length above 0"}},
        UsageCase{{"render", "fx.so", "-i", "c.mp4", "-t", "1:2:3:4"}, {"-t (--length) wants a time"}},
        UsageCase{{"render", "fx.so", "-ss", "2"},
                  {"-ss (--start) and -t (--length) cut a video input", "'demo'"}},
        UsageCase{{"render", "fx.so", "-i", "a.png", "-t", "2"}, {"cut a video input", "'a.png' is none"}},
        UsageCase{{"render", "fx.so", "--star", "2"}, {"did you mean '--start'"}},
        UsageCase{{"play", "fx.so", "-ss", "2"}, {"-ss (--start) and -t (--length) are render's"}},
        UsageCase{{"render", "fx.so", "-preset", "fast", "-o", "out/"},
                  {"-preset sets the video encoder", "'out/' is no video"}},
        UsageCase{{"render", "fx.so", "-crf", "20"},
                  {"-crf sets the video encoder", "'ffhost-frames' is no video"}},
        UsageCase{{"render", "fx.so", "--output", "v.mp4", "--background", "none"},
                  {"'v.mp4' keeps no alpha", ".mov (ProRes 4444) or .webm", "--background checker"}}));

// The plug-in path may follow options, and options may follow it; short forms -o, -s, -y and -q
// match their long forms.
TEST(Arguments, OptionsGoAnywhereAndHaveShortForms) {
    const Command c = MustParse({"render", "-o", "clip.webm", "--background", "none", "-s", "64x36", "-y",
                                 "--fps", "30000/1001", "fx.so", "-q"});
    EXPECT_EQ(c.plugin, "fx.so");
    ASSERT_TRUE(c.render.output);
    EXPECT_EQ(c.render.output->path, "clip.webm");
    EXPECT_EQ(c.render.background.kind, Background::Kind::None);  // .webm keeps alpha
    ASSERT_TRUE(c.render.size);
    EXPECT_EQ(c.render.size->width, 64u);
    // -y gives Replace, -n gives Keep, and with neither flag the default is Refuse.
    EXPECT_EQ(c.render.overwrite, Overwrite::Replace);
    // The fraction 30000/1001 is divided out: 29.97003 frames per second.
    EXPECT_NEAR(*c.render.fps, 29.97003, 1e-5);
    EXPECT_TRUE(c.render.quiet);
    EXPECT_EQ(MustParse({"render", "fx.so", "-n"}).render.overwrite, Overwrite::Keep);
    EXPECT_EQ(MustParse({"render", "fx.so"}).render.overwrite, Overwrite::Refuse);
    // Extensions are matched regardless of case, and a .mov output accepts a transparent
    // background where .mp4 does not.
    EXPECT_EQ(MustParse({"render", "fx.so", "-o", "a.MOV", "--background=none"}).render.output->kind,
              OutputKind::Video);
    // ffmpeg's habits: -i, -r, and a last argument that names the output.
    const Command ffmpegLike = MustParse({"render", "fx.so", "-i", "clip.mp4", "-r", "25", "out.mp4"});
    // After the plug-in, a trailing positional argument is taken as the output, as ffmpeg takes
    // its last argument.
    EXPECT_EQ(ffmpegLike.render.input.path, "clip.mp4");
    EXPECT_EQ(*ffmpegLike.render.fps, 25.0);
    ASSERT_TRUE(ffmpegLike.render.output);
    EXPECT_EQ(ffmpegLike.render.output->kind, OutputKind::Video);
    EXPECT_EQ(ffmpegLike.render.output->path, "out.mp4");
    // The trailing "frames/" becomes a PNG folder output rather than a video.
    EXPECT_EQ(MustParse({"render", "-i", "a.png", "fx.so", "frames/"}).render.output->kind,
              OutputKind::PngFolder);
    // Validate defaults: not strict and one repeat.
    const Command validate = MustParse({"validate", "--json", "fx.so"});
    EXPECT_EQ(validate.kind, CommandKind::Validate);
    EXPECT_TRUE(validate.json);
    EXPECT_FALSE(validate.validate.strict);
    EXPECT_EQ(validate.validate.repeat, 1);
    // --only and --skip split their values on commas; the joined "--skip=glew" form works here
    // too.
    const Command tuned =
        MustParse({"validate", "fx.so", "--strict", "--only", "values,events", "--skip=glew", "--repeat", "3",
                   "--seed", "42", "--frame-budget", "250", "--junit", "v.xml", "--timeout", "9"});
    EXPECT_TRUE(tuned.validate.strict);
    EXPECT_EQ(tuned.validate.only, (std::vector<std::string>{"values", "events"}));
    EXPECT_EQ(tuned.validate.skip, (std::vector<std::string>{"glew"}));
    EXPECT_EQ(tuned.validate.repeat, 3);
    EXPECT_EQ(tuned.validate.seed, 42u);
    EXPECT_EQ(tuned.validate.frameBudgetMs, 250.0);
    EXPECT_EQ(tuned.validate.junit, "v.xml");
    EXPECT_EQ(tuned.validate.timeout, 9.0);
}

// -ss and -t may come before -i, as in ffmpeg. "1:05.5" reads as minutes and seconds: 65.5 s.
TEST(Arguments, StartAndLengthOfAClipInFfmpegsForms) {
    const Command c = MustParse({"render", "fx.so", "-ss", "1:05.5", "-t", "2", "-i", "c.mp4", "o.mp4"});
    EXPECT_EQ(c.render.input.path, "c.mp4");
    EXPECT_DOUBLE_EQ(c.render.part.start, 65.5);
    ASSERT_TRUE(c.render.part.length);
    EXPECT_DOUBLE_EQ(*c.render.part.length, 2.0);
    const Command longForms =
        MustParse({"render", "fx.so", "-i", "c.mp4", "--start", "0:01:00", "--length=0.5"});
    EXPECT_DOUBLE_EQ(longForms.render.part.start, 60.0);
    EXPECT_DOUBLE_EQ(*longForms.render.part.length, 0.5);
    // With neither -ss nor -t the clip part covers the whole input.
    EXPECT_TRUE(MustParse({"render", "fx.so", "-i", "c.mp4"}).render.part.Whole());
    // Seconds are formatted with six decimals for the -ss and -t arguments handed on.
    EXPECT_EQ(ClipPartArguments({12.5, 3.0}),
              (std::vector<std::string>{"-ss", "12.500000", "-t", "3.000000"}));
    // A whole-clip part adds no arguments at all.
    EXPECT_TRUE(ClipPartArguments({}).empty());
}

// kind is stored as an int so one table can hold both InputKind and OutputKind values; isInput
// chooses which classifier reads the text.
struct PathCase {
    std::string text;
    bool isInput;
    int kind;  // InputKind or OutputKind
};

// --size may repeat, and each occurrence appends one size in order.
TEST(Arguments, BenchTakesASecondPluginSizesFramesParametersAndJson) {
    const Command two = MustParse({"bench", "a.so", "b.so", "--size", "64x36", "--size=32x18", "--frames",
                                   "3", "--param", "Palette=Fire", "--json"});
    EXPECT_EQ(two.kind, CommandKind::Bench);
    EXPECT_EQ(two.plugin, "a.so");
    EXPECT_EQ(two.bench.pluginB, "b.so");
    ASSERT_EQ(two.bench.sizes.size(), 2u);
    EXPECT_EQ(two.bench.sizes[1].width, 32u);
    EXPECT_EQ(two.bench.frames, 3);
    EXPECT_EQ(two.bench.params, std::vector<std::string>{"Palette=Fire"});
    EXPECT_TRUE(two.bench.json);
    EXPECT_FALSE(two.bench.moving);

    // Naming the same plug-in twice is accepted. --param-b goes only to paramsB and leaves params
    // empty.
    const Command settings = MustParse({"bench", "a.so", "a.so", "--moving", "--param-b", "Debris=1"});
    EXPECT_TRUE(settings.bench.moving);
    EXPECT_TRUE(settings.bench.params.empty());
    EXPECT_EQ(settings.bench.paramsB, std::vector<std::string>{"Debris=1"});

    // Without options, bench measures two sizes, 720 and then 1080 rows tall, over 30 frames.
    const Command one = MustParse({"bench", "a.so"});
    EXPECT_TRUE(one.bench.pluginB.empty());
    ASSERT_EQ(one.bench.sizes.size(), 2u);
    EXPECT_EQ(one.bench.sizes[0].height, 720u);
    EXPECT_EQ(one.bench.sizes[1].height, 1080u);
    EXPECT_EQ(one.bench.frames, 30);

    Command command;
    std::string error;
    // A third plug-in path is refused, and so are 100001 frames.
    EXPECT_FALSE(ParseArguments({"bench", "a.so", "b.so", "c.so"}, &command, &error));
    EXPECT_NE(error.find("unexpected argument 'c.so'"), std::string::npos) << error;
    EXPECT_FALSE(ParseArguments({"bench", "a.so", "--frames", "100001"}, &command, &error));
    // --param-b without a second plug-in is refused with a message naming PLUGIN_B.
    EXPECT_FALSE(ParseArguments({"bench", "a.so", "--param-b", "Debris=1"}, &command, &error));
    EXPECT_NE(error.find("PLUGIN_B"), std::string::npos) << error;
    EXPECT_FALSE(ParseArguments({"bench", "a.so", "a.so", "--param-b", "Debris"}, &command, &error));
    EXPECT_NE(error.find("--param-b wants NAME=VALUE"), std::string::npos) << error;
    // Bench with no plug-in at all also fails.
    EXPECT_FALSE(ParseArguments({"bench"}, &command, &error));
}

// Real hosts count milliseconds, so that is what ffhost sends unless told otherwise.
TEST(Arguments, HostTimeUnitForEveryCommandThatSendsFrames) {
    struct Case {
        std::vector<std::string> args;
        host::HostTimeUnit unit;
    };
    const Case cases[] = {
        {{"render", "fx.so"}, host::HostTimeUnit::Milliseconds},
        {{"render", "fx.so", "--host-time", "seconds"}, host::HostTimeUnit::Seconds},
        {{"render", "fx.so", "--host-time=s"}, host::HostTimeUnit::Seconds},
        {{"bench", "fx.so", "--host-time", "seconds", "--host-time", "ms"}, host::HostTimeUnit::Milliseconds},
        {{"bench", "fx.so", "--host-time", "s"}, host::HostTimeUnit::Seconds},
        {{"validate", "fx.so", "--host-time", "milliseconds"}, host::HostTimeUnit::Milliseconds},
        {{"validate", "--host-time", "seconds", "fx.so"}, host::HostTimeUnit::Seconds},
    };
    // The argument count is printed to tell which case failed.
    for (const Case& c : cases) EXPECT_EQ(MustParse(c.args).hostTimeUnit, c.unit) << c.args.size();
}

TEST(Arguments, PathsAreReadByTheirShape) {
    const PathCase cases[] = {
        {"demo", true, int(InputKind::Demo)},
        {"a/picture.PNG", true, int(InputKind::Still)},
        {"photo.JPG", true, int(InputKind::Still)},
        {"key 100%.png", true, int(InputKind::Still)},
        {"clip_50%.mp4", true, int(InputKind::Video)},
        {"f/%04.png", true, int(InputKind::Still)},
        {"50%_%04d.png", true, int(InputKind::PngPattern)},
        {"out 50%.png", false, int(OutputKind::PngFile)},
        {"frames/", true, int(InputKind::PngFolder)},
        {"frames", true, int(InputKind::PngFolder)},
        {"frames/f_%05d.png", true, int(InputKind::PngPattern)},
        {"frames/f_%05d.JPG", true, int(InputKind::PngPattern)},
        {"clip.webm", true, int(InputKind::Video)},
        {"camera", true, int(InputKind::Camera)},
        {"/dev/video2", true, int(InputKind::Camera)},
        {"/dev/videos", true, int(InputKind::PngFolder)},
        {"out", false, int(OutputKind::PngFolder)},
        {"out/", false, int(OutputKind::PngFolder)},
        {"last.png", false, int(OutputKind::PngFile)},
        {"o/%d.png", false, int(OutputKind::PngPattern)},
        {"movie.MOV", false, int(OutputKind::Video)},
        {"loop.gif", false, int(OutputKind::Video)},
    };
    for (const PathCase& c : cases) {
        std::string error;
        if (c.isInput) {
            InputSpec input;
            ASSERT_TRUE(ClassifyInput(c.text, &input, &error)) << c.text << ": " << error;
            EXPECT_EQ(int(input.kind), c.kind) << c.text;
        } else {
            OutputSpec output;
            ASSERT_TRUE(ClassifyOutput(c.text, &output, &error)) << c.text << ": " << error;
            EXPECT_EQ(int(output.kind), c.kind) << c.text;
        }
    }
    // The bare word "camera" resolves to the first video device path.
    InputSpec camera;
    std::string error;
    ASSERT_TRUE(ClassifyInput("camera", &camera, &error));
    EXPECT_EQ(camera.path, "/dev/video0");
}

TEST(Arguments, VideoEncodingInFfmpegsWordsAndLongForms) {
    const Command c = MustParse({"render", "fx.so", "-o", "o.mkv", "-c:v", "libx265", "-crf", "20",
                                 "-pix_fmt", "yuv444p", "-preset", "slow", "-an"});
    EXPECT_EQ(c.render.encoding.codec, "libx265");
    EXPECT_EQ(c.render.encoding.crf, 20.0);
    EXPECT_EQ(c.render.encoding.pixelFormat, "yuv444p");
    EXPECT_EQ(c.render.encoding.preset, "slow");
    EXPECT_FALSE(c.render.encoding.audio);
    const Command longForms = MustParse({"render", "fx.so", "--codec=libvpx-vp9", "--crf", "31", "--pix-fmt",
                                         "yuv420p", "--no-audio", "o.webm"});
    EXPECT_EQ(longForms.render.encoding.codec, "libvpx-vp9");
    EXPECT_EQ(longForms.render.encoding.crf, 31.0);
    EXPECT_FALSE(longForms.render.encoding.audio);
    // Without encoder options the codec is empty, crf is unset and audio stays on. backgroundGiven
    // records whether --background appeared at all.
    const Command defaults = MustParse({"render", "fx.so"});
    EXPECT_TRUE(defaults.render.encoding.codec.empty());
    EXPECT_FALSE(defaults.render.encoding.crf);
    EXPECT_TRUE(defaults.render.encoding.audio);
    EXPECT_FALSE(defaults.render.backgroundGiven);
}

// One Background is reused across the parses below, so each check reads what the latest successful
// parse wrote.
TEST(Arguments, BackgroundForms) {
    Background b;
    std::string error;
    ASSERT_TRUE(ParseBackground("12,34,255", &b, &error));
    EXPECT_EQ(b.kind, Background::Kind::Colour);
    EXPECT_EQ(b.red, 12);
    EXPECT_EQ(b.green, 34);
    EXPECT_EQ(b.blue, 255);
    // Hex digits are case-insensitive: "FF" is 255 and "a0" is 160.
    ASSERT_TRUE(ParseBackground("#FFa000", &b, &error));
    EXPECT_EQ(b.red, 255);
    EXPECT_EQ(b.green, 160);
    // Keywords are case-insensitive too, as "None" and "Input" show.
    ASSERT_TRUE(ParseBackground("None", &b, &error));
    EXPECT_EQ(b.kind, Background::Kind::None);
    ASSERT_TRUE(ParseBackground("checker", &b, &error));
    EXPECT_EQ(b.kind, Background::Kind::Checker);
    ASSERT_TRUE(ParseBackground("Input", &b, &error));
    EXPECT_EQ(b.kind, Background::Kind::Input);
    // Two components, or non-hex digits after '#', are refused.
    EXPECT_FALSE(ParseBackground("1,2", &b, &error));
    EXPECT_FALSE(ParseBackground("#GG0000", &b, &error));
}

}  // namespace
}  // namespace ffhost
