// The command line of ffhost: what the user asked for, checked as far as it can be without
// loading the plug-in. Anything wrong here is a usage error (exit code 2) whose message says
// how to put it right.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ClipPart.h"
#include "HostTimeUnit.h"

namespace ffhost {

// kExitCrashed: the plug-in crashed or aborted; kExitHung: a plug-in call never returned.
enum ExitCode : int { kExitSuccess = 0, kExitFailure = 1, kExitUsage = 2, kExitCrashed = 3, kExitHung = 4 };

enum class CommandKind { Help, Version, Info, Render, Bench, Validate, Play };

struct FrameSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

enum class InputKind { Demo, Still, PngFolder, PngPattern, Video, Camera };

struct InputSpec {
    InputKind kind = InputKind::Demo;
    std::string path;  // empty for the demo; the device for a camera
};

enum class OutputKind { PngFolder, PngFile, PngPattern, Video };

struct OutputSpec {
    OutputKind kind = OutputKind::PngFolder;
    std::string path;
};

// What shows through transparent pixels where a format has no alpha (video) or where the
// user asked for it (contact sheet).
struct Background {
    // Input: the input picture itself, under the plug-in's output, on every output.
    enum class Kind { Checker, Colour, None, Input };
    Kind kind = Kind::Checker;
    std::uint8_t red = 0, green = 0, blue = 0;
};

// How video output is encoded, in ffmpeg's words; what is left empty takes ffhost's default
// for the format.
struct VideoEncoding {
    std::string codec;          // -c:v
    std::optional<double> crf;  // -crf
    std::string pixelFormat;    // -pix_fmt
    std::string preset;         // -preset
    bool audio = true;          // -an leaves the input's sound out
};

// What happens to outputs that exist already: refused (the default), replaced (-y), kept (-n).
enum class Overwrite { Refuse, Replace, Keep };

struct RenderOptions {
    InputSpec input;
    ClipPart part;                         // of a video input: -ss and -t
    std::optional<InputSpec> secondInput;  // a mixer's second input; default: the demo
    std::optional<OutputSpec> output;      // none when only a contact sheet is wanted
    std::string contactSheet;              // PNG path, empty for none
    int sheetColumns = 4;
    int sheetTiles = 12;
    std::optional<FrameSize> size;  // default: the input's size, or the demo's
    std::optional<int> frames;      // default: the input's length, or the demo's
    std::optional<double> fps;      // default: the video's rate, or 30
    double bpm = 120.0;
    std::vector<std::string> params;  // "NAME=VALUE", resolved once the plug-in is loaded
    bool realtime = false;
    bool quiet = false;
    Overwrite overwrite = Overwrite::Refuse;
    Background background;
    bool backgroundGiven = false;  // --background was on the command line
    VideoEncoding encoding;
};

struct BenchOptions {
    std::string pluginB;           // empty when only one plug-in is timed
    std::vector<FrameSize> sizes;  // default 1280x720 and 1920x1080
    int frames = 30;
    std::vector<std::string> params;   // "NAME=VALUE", applied to every plug-in that has NAME
    std::vector<std::string> paramsB;  // "NAME=VALUE", applied to B after `params`
    bool moving = false;               // the demo advances each frame instead of standing still
    bool json = false;
};

struct ValidateOptions {
    double timeout = 120.0;               // seconds a check may take
    double frameBudgetMs = 1000;          // a frame that takes longer is named
    bool strict = false;                  // a warning fails the run
    std::vector<std::string> only, skip;  // check names, checked against the list by validate
    int repeat = 1;                       // rounds of every check; from the second on, in random order
    std::uint32_t seed = 1;               // for random values, orders and parameter changes
    std::string junit;                    // a JUnit XML file to write, empty for none
};

// `play` takes render's input, size, rate, tempo, parameters, background and clock options too.
struct PlayOptions {
    std::string script;  // a file of timed actions, empty for none
    bool fast = false;   // draw as fast as the machine allows instead of at --fps
    // Show every frame of the input even when the plug-in is slower than --fps, instead of
    // dropping frames to keep the input's time.
    bool everyFrame = false;
};

struct Command {
    CommandKind kind = CommandKind::Help;
    std::string helpTopic;  // a command's name, or empty for the overview
    std::string plugin;
    bool json = false;
    std::string thumbnail;  // info: a .png to write the plug-in's thumbnail to
    // How render, bench and validate send the host time (--host-time).
    host::HostTimeUnit hostTimeUnit = host::HostTimeUnit::Milliseconds;
    RenderOptions render;
    BenchOptions bench;
    ValidateOptions validate;
    PlayOptions play;
};

constexpr std::uint32_t kMaxFrameSide = 8192;
constexpr int kMaxFrames = 1000000;
constexpr int kMaxBenchFrames = 100000;
constexpr double kMaxFps = 1000.0;
constexpr double kMaxBpm = 1000.0;
constexpr int kMaxSheetColumns = 64;
constexpr int kMaxSheetTiles = 1024;
constexpr double kMaxValidateTimeout = 86400.0;
constexpr double kMaxClipSeconds = 1.0e7;
constexpr double kMaxFrameBudgetMs = 3600000.0;
constexpr int kMaxValidateRepeat = 1000;

constexpr std::uint32_t kDemoWidth = 960;
constexpr std::uint32_t kDemoHeight = 540;
constexpr int kDemoFrames = 90;
constexpr double kDefaultFps = 30.0;
constexpr const char* kDefaultOutputFolder = "ffhost-frames";

// Parses the arguments after the program name. On a usage error returns false and says what
// was wrong and how to fix it.
bool ParseArguments(const std::vector<std::string>& args, Command* command, std::string* error);

// How a path given to --input or --output is read: by its extension, a frame number field
// (%d or %0Nd) or a trailing separator. Exposed for the messages that name the accepted forms.
bool ClassifyInput(const std::string& text, InputSpec* input, std::string* error);
bool ClassifyOutput(const std::string& text, OutputSpec* output, std::string* error);

// "1280x720" → 1280 × 720; each side 1 to kMaxFrameSide.
bool ParseFrameSize(const std::string& text, FrameSize* size, std::string* error);

// A point or span of time as ffmpeg writes it: seconds ("12.5") or [HH:]MM:SS[.fraction]
// ("1:05", "0:01:05.5"); at least 0 and at most kMaxClipSeconds.
bool ParseClipTime(const std::string& option, const std::string& text, double* seconds, std::string* error);

// "30", "29.97" or "30000/1001"; above 0 and at most kMaxFps.
bool ParseFrameRate(const std::string& text, double* fps, std::string* error);

// True for the video formats ffhost writes with alpha (with --background none): .mov, .webm.
bool VideoKeepsAlpha(const std::string& path);

// "checker", "none", "input", "#RRGGBB" or "R,G,B" with components 0 to 255.
bool ParseBackground(const std::string& text, Background* background, std::string* error);

}  // namespace ffhost
