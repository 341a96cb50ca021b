/*
 * Turns the command line into a Command: the first argument picks help, version or one of the
 * plug-in commands, and each plug-in command builds an OptionTable of closures that write straight
 * into the Command's option structs as they run. ParseOptions walks the remaining arguments once.
 * Bare words become the plug-in path (and, for bench or render, one more word); flags and valued
 * options are dispatched through the table. ParseArguments then fills defaults and checks
 * combinations that no single option can judge, such as encoder settings on an output that is no
 * video. Every check reports failure by returning false with a message in *error.
 */
#include "Arguments.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

#include "CameraInput.h"
#include "FramePattern.h"
#include "HelpText.h"
#include "NumberText.h"
#include "Suggestions.h"

namespace ffhost {
namespace {

// Lowercase with the leading dot, to match what ExtensionOf returns; the order here is also the
// order shown in error messages.
const char* const kVideoExtensions[] = {".mp4", ".mov", ".mkv", ".webm", ".avi",
                                        ".m4v", ".gif", ".mpg", ".mpeg"};

// Each char goes through unsigned char so that bytes above 127 never reach std::tolower as
// negative values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Only the file name is looked at, so a dot in a folder ("out.d/frames") does not count. A leading
// dot (".hidden") means no extension. The result is lowercased with its dot: "Clip.MP4" gives
// ".mp4" and "a.tar.gz" gives ".gz".
std::string ExtensionOf(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : Lower(name.substr(dot));
}

bool IsVideoExtension(const std::string& extension) {
    return std::find(std::begin(kVideoExtensions), std::end(kVideoExtensions), extension) !=
           std::end(kVideoExtensions);
}

// Joins the table with ", " between entries and none before the first, for use in error messages.
std::string VideoExtensionList() {
    std::string list;
    for (const char* extension : kVideoExtensions)
        list += (list.empty() ? "" : ", ") + std::string(extension);
    return list;
}

// Both separators count on every platform, so "frames\" and "frames/" are both folders.
bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// The error_code overload makes a missing or unreadable path give false instead of throwing.
bool IsDirectory(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// The still formats accepted as input; outputs allow only .png, which CheckPattern enforces
// separately.
bool IsStillExtension(const std::string& extension) {
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// A frame pattern holds exactly one number field, %d or %0Nd; inputs may be JPEG, outputs are PNG.
bool CheckPattern(const std::string& path, bool input, std::string* error) {
    // The same pattern can pass one way and fail the other: "frames/%04d.jpg" is a valid input but
    // not a valid output.
    const std::string extension = ExtensionOf(path);
    const bool picture = input ? IsStillExtension(extension) : extension == ".png";
    // Both conditions must hold, so "a%d_%d.png" (two fields) fails even with a good extension.
    if (CountFrameFields(path) == 1 && picture) return true;
    *error = "frame pattern '" + path + "' must hold one number field and end in " +
             (input ? ".png or .jpg, such as frames/%04d.png" : ".png, such as frames/%04d.png");
    return false;
}

// ffhost reads and writes files; standard input and output carry its messages and progress.
bool RefuseStandardStream(const std::string& option, const std::string& text, std::string* error) {
    // Only a lone "-" is refused. A true result means refused, so callers negate it before going
    // on.
    if (text != "-") return false;
    *error = option + " - would mean standard " + (option == "--input" ? "input" : "output") +
             ", which ffhost does not use for pictures: give a file or folder name";
    return true;
}

bool ParseWholeNumber(const std::string& option, const std::string& text, int low, int high, int* value,
                      std::string* error) {
    // Both bounds are inclusive, so for --sheet-columns both 1 and kMaxSheetColumns pass.
    if (ParseInteger(text, value) && *value >= low && *value <= high) return true;
    *error = option + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
             ", got '" + text + "'";
    return false;
}

bool ParsePositive(const std::string& option, const std::string& text, double high, double* value,
                   std::string* error) {
    // Zero is excluded and the upper bound included: --bpm 0 fails, while --bpm equal to kMaxBpm
    // passes.
    if (ParseNumber(text, value) && *value > 0.0 && *value <= high) return true;
    *error = option + " wants a number above 0 and at most " + FormatNumber(high) + ", got '" + text + "'";
    return false;
}

bool AddAssignment(const std::string& option, const std::string& text, std::vector<std::string>* params,
                   std::string* error) {
    // The '=' must exist and not be first: "=5" is rejected while "Name=" is kept with an empty
    // value. The whole text is stored unsplit, and each repeat appends, so several --param options
    // accumulate.
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos && equals > 0) {
        params->push_back(text);
        return true;
    }
    *error = option + " wants NAME=VALUE, such as " + option + " Palette=Fire or " + option +
             " \"Line Width=0.7\", got '" + text + "'";
    return false;
}

// The parser's view of one command: which options it takes and what each does with its value.
struct OptionTable {
    // Handlers receive the value text and return false with a message in their second argument.
    // Alias names hold copies of one handler.
    std::map<std::string, std::function<bool(const std::string&, std::string*)>> withValue;
    // Flags take no value and run as soon as they are seen.
    std::map<std::string, std::function<void()>> flags;
};

using OptionTableNames = std::vector<std::string>;

// Valued options first, then flags, each in map order. The list feeds DidYouMean and the check for
// a forgotten value.
OptionTableNames NamesOf(const OptionTable& table) {
    OptionTableNames names;
    for (const auto& option : table.withValue) names.push_back(option.first);
    for (const auto& flag : table.flags) names.push_back(flag.first);
    return names;
}

// A name that is ffhost's own option, given where a value belongs ("--input -q"): the value was
// forgotten.
bool IsOptionName(const OptionTableNames& names, const std::string& text) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

// A codec, pixel format or preset name as ffmpeg lists them: letters, digits, '_' and '-'.
bool ParseFfmpegName(const std::string& option, const std::string& text, std::string* name,
                     std::string* error) {
    // A leading '-' is rejected so that an option never passes as a name. "libx264" and
    // "yuv420p10le" pass; "h264 nvenc" fails on the space.
    const bool valid = !text.empty() && text.size() <= 64 && text[0] != '-' &&
                       std::all_of(text.begin(), text.end(),
                                   [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
    if (valid) {
        *name = text;
        return true;
    }
    *error =
        option + " wants a name as ffmpeg lists it (ffmpeg -encoders, ffmpeg -pix_fmts), got '" + text + "'";
    return false;
}

// The video encoder's settings, under ffmpeg's own option names and ffhost's long ones.
void AddEncodingOptions(OptionTable* table, VideoEncoding* encoding) {
    // Each alias receives a copy of the same std::function, so every spelling writes the same
    // field of *encoding, and encoding must outlive the table.
    auto& options = table->withValue;
    options["-c:v"] = [encoding](const std::string& v, std::string* e) {
        return ParseFfmpegName("-c:v", v, &encoding->codec, e);
    };
    // Chained assignment: "--codec" gets a copy of the "-c:v" handler, and "-vcodec" then gets a
    // copy of that.
    options["-vcodec"] = options["--codec"] = options["-c:v"];
    options["-crf"] = [encoding](const std::string& v, std::string* e) {
        double crf = 0.0;
        // Fractions such as 18.5 are accepted; 63 is the widest limit, and the tighter range of a
        // particular codec is not checked here.
        if (ParseNumber(v, &crf) && crf >= 0.0 && crf <= 63.0) {
            encoding->crf = crf;
            return true;
        }
        *e = "-crf wants a quality from 0 (best, largest) to 63 (H.264 goes to 51), such as 18, got '" + v +
             "'";
        return false;
    };
    options["--crf"] = options["-crf"];
    options["-pix_fmt"] = [encoding](const std::string& v, std::string* e) {
        return ParseFfmpegName("-pix_fmt", v, &encoding->pixelFormat, e);
    };
    options["--pix-fmt"] = options["-pix_fmt"];
    options["-preset"] = [encoding](const std::string& v, std::string* e) {
        return ParseFfmpegName("-preset", v, &encoding->preset, e);
    };
    options["--preset"] = options["-preset"];
    // No option turns audio back on once -an or --no-audio is given.
    table->flags["-an"] = [encoding] { encoding->audio = false; };
    table->flags["--no-audio"] = table->flags["-an"];
}

// --host-time for the commands that send frames: "ms" (or "milliseconds") or "s" (or "seconds").
void AddHostTimeOption(OptionTable& table, Command* command) {
    table.withValue["--host-time"] = [command](const std::string& v, std::string* e) {
        // The comparison is exact and case-sensitive, so "MS" or "sec" is an error.
        if (v == "ms" || v == "milliseconds") {
            command->hostTimeUnit = host::HostTimeUnit::Milliseconds;
        } else if (v == "s" || v == "seconds") {
            command->hostTimeUnit = host::HostTimeUnit::Seconds;
        } else {
            *e = "--host-time wants ms or seconds, got '" + v + "'";
            return false;
        }
        return true;
    };
}

OptionTable InfoOptions(Command* command) {
    OptionTable table;
    table.flags["--json"] = [command] { command->json = true; };
    table.withValue["--thumbnail"] = [command](const std::string& v, std::string* e) {
        // A frame field is refused, so "thumb%d.png" fails; there is exactly one thumbnail file.
        if (ExtensionOf(v) == ".png" && CountFrameFields(v) == 0) {
            command->thumbnail = v;
            return true;
        }
        *e = "--thumbnail wants a .png file name, such as thumbnail.png, got '" + v + "'";
        return false;
    };
    return table;
}

OptionTable RenderOptionTable(Command* command) {
    // Every handler holds a reference to command->render, so the Command must stay in place for as
    // long as the table is used.
    RenderOptions& r = command->render;
    OptionTable table;
    table.withValue["--input"] = [&r](const std::string& v, std::string* e) {
        return !RefuseStandardStream("--input", v, e) && ClassifyInput(v, &r.input, e);
    };
    // The same map lookup also creates the key; copying makes "-i" behave exactly as "--input".
    table.withValue["-i"] = table.withValue["--input"];
    table.withValue["--input2"] = [&r](const std::string& v, std::string* e) {
        InputSpec input;
        // Parsed into a local and assigned only on success, so an invalid value never leaves a
        // half-set secondInput.
        if (RefuseStandardStream("--input2", v, e) || !ClassifyInput(v, &input, e)) return false;
        r.secondInput = input;
        return true;
    };
    table.withValue["--output"] = [&r](const std::string& v, std::string* e) {
        OutputSpec output;
        if (RefuseStandardStream("--output", v, e) || !ClassifyOutput(v, &output, e)) return false;
        r.output = output;
        return true;
    };
    table.withValue["-o"] = table.withValue["--output"];
    table.withValue["--contact-sheet"] = [&r](const std::string& v, std::string* e) {
        // As with --thumbnail, a single .png name without a frame field.
        if (ExtensionOf(v) == ".png" && CountFrameFields(v) == 0) {
            r.contactSheet = v;
            return true;
        }
        *e = "--contact-sheet wants a .png file name, such as sheet.png, got '" + v + "'";
        return false;
    };
    table.withValue["--sheet-columns"] = [&r](const std::string& v, std::string* e) {
        return ParseWholeNumber("--sheet-columns", v, 1, kMaxSheetColumns, &r.sheetColumns, e);
    };
    table.withValue["--sheet-tiles"] = [&r](const std::string& v, std::string* e) {
        return ParseWholeNumber("--sheet-tiles", v, 1, kMaxSheetTiles, &r.sheetTiles, e);
    };
    // Repeated --size options overwrite one another, so the last one wins (bench, by contrast,
    // collects them).
    table.withValue["--size"] = [&r](const std::string& v, std::string* e) {
        FrameSize size;
        if (!ParseFrameSize(v, &size, e)) return false;
        r.size = size;
        return true;
    };
    table.withValue["-s"] = table.withValue["--size"];
    table.withValue["--frames"] = [&r](const std::string& v, std::string* e) {
        int frames = 0;
        if (!ParseWholeNumber("--frames", v, 1, kMaxFrames, &frames, e)) return false;
        r.frames = frames;
        return true;
    };
    table.withValue["--fps"] = [&r](const std::string& v, std::string* e) {
        double fps = 0.0;
        if (!ParseFrameRate(v, &fps, e)) return false;
        r.fps = fps;
        return true;
    };
    table.withValue["-r"] = table.withValue["--fps"];
    table.withValue["--start"] = [&r](const std::string& v, std::string* e) {
        // The label names both spellings so the message fits whichever was typed.
        return ParseClipTime("-ss (--start)", v, &r.part.start, e);
    };
    table.withValue["-ss"] = table.withValue["--start"];
    table.withValue["--length"] = [&r](const std::string& v, std::string* e) {
        double length = 0.0;
        if (!ParseClipTime("-t (--length)", v, &length, e)) return false;
        // ParseClipTime accepts 0, which suits --start 0, but a length must be positive, so "-t
        // 0:00" ends here.
        if (length <= 0.0) {
            *e = "-t (--length) wants a length above 0, such as 10 or 0:30, got '" + v + "'";
            return false;
        }
        r.part.length = length;
        return true;
    };
    table.withValue["-t"] = table.withValue["--length"];
    table.withValue["--bpm"] = [&r](const std::string& v, std::string* e) {
        return ParsePositive("--bpm", v, kMaxBpm, &r.bpm, e);
    };
    table.withValue["--param"] = [&r](const std::string& v, std::string* e) {
        return AddAssignment("--param", v, &r.params, e);
    };
    table.withValue["--background"] = [&r](const std::string& v, std::string* e) {
        // The given-flag is set before parsing, so a later check can tell an explicit value from
        // the default.
        r.backgroundGiven = true;
        return ParseBackground(v, &r.background, e);
    };
    AddEncodingOptions(&table, &r.encoding);
    table.flags["--realtime"] = [&r] { r.realtime = true; };
    table.flags["--quiet"] = [&r] { r.quiet = true; };
    table.flags["-q"] = table.flags["--quiet"];
    // Whichever of -y and -n comes last would win; CheckRenderCombination rejects giving both.
    table.flags["--overwrite"] = [&r] { r.overwrite = Overwrite::Replace; };
    table.flags["-y"] = table.flags["--overwrite"];
    table.flags["--no-overwrite"] = [&r] { r.overwrite = Overwrite::Keep; };
    table.flags["-n"] = table.flags["--no-overwrite"];
    AddHostTimeOption(table, command);
    return table;
}

// Play shares render's options for what it shows; outputs and the cut of a clip belong to render
// alone.
OptionTable PlayOptionTable(Command* command) {
    // Starts from a full render table and then removes what play does not use, so options shared
    // by both stay defined in one place.
    OptionTable table = RenderOptionTable(command);
    for (const char* output :
         {"--output", "-o", "--contact-sheet", "--sheet-columns", "--sheet-tiles", "--frames"})
        table.withValue.erase(output);
    // Named, so that no "did you mean" offers -s (a size) for them.
    for (const char* cut : {"--start", "-ss", "--length", "-t"}) {
        // Keeping these names with a handler that always fails gives a clear message instead of
        // the unknown-option path.
        table.withValue[cut] = [](const std::string&, std::string* e) {
            *e = "-ss (--start) and -t (--length) are render's: play shows the whole clip";
            return false;
        };
    }
    // Play writes no output, so the overwrite flags are dropped with the output options.
    for (const char* flag : {"--overwrite", "-y", "--no-overwrite", "-n"}) table.flags.erase(flag);
    PlayOptions& p = command->play;
    table.withValue["--script"] = [&p](const std::string& v, std::string* e) {
        // Only an empty name is refused here; whether the file exists is not checked at this
        // stage.
        if (!v.empty()) {
            p.script = v;
            return true;
        }
        *e = "--script wants a file of timed actions, such as --script actions.txt";
        return false;
    };
    table.flags["--fast"] = [&p] { p.fast = true; };
    table.flags["--every-frame"] = [&p] { p.everyFrame = true; };
    return table;
}

OptionTable BenchOptionTable(Command* command) {
    BenchOptions& b = command->bench;
    OptionTable table;
    // Each --size appends, so "--size 640x360 --size 1920x1080" benches two sizes; with none,
    // ParseArguments supplies 1280x720 and 1920x1080.
    table.withValue["--size"] = [&b](const std::string& v, std::string* e) {
        FrameSize size;
        if (!ParseFrameSize(v, &size, e)) return false;
        b.sizes.push_back(size);
        return true;
    };
    table.withValue["--frames"] = [&b](const std::string& v, std::string* e) {
        return ParseWholeNumber("--frames", v, 1, kMaxBenchFrames, &b.frames, e);
    };
    table.withValue["--param"] = [&b](const std::string& v, std::string* e) {
        return AddAssignment("--param", v, &b.params, e);
    };
    // These fill paramsB for the second plug-in; ParseArguments rejects them when no second
    // library is given.
    table.withValue["--param-b"] = [&b](const std::string& v, std::string* e) {
        return AddAssignment("--param-b", v, &b.paramsB, e);
    };
    table.flags["--moving"] = [&b] { b.moving = true; };
    table.flags["--json"] = [&b] { b.json = true; };
    AddHostTimeOption(table, command);
    return table;
}

// "a,b" into its names; an empty name is a mistake.
bool AddNames(const std::string& option, const std::string& text, std::vector<std::string>* names,
              std::string* error) {
    // Each pass takes the text up to the next comma, or up to the end. The loop stops once start
    // moves past the end. "values,lifecycle" gives two names. "a,,b", a trailing comma in "a," and
    // empty text all hit an empty field and fail. Names from repeated options append, and
    // duplicates are kept.
    std::size_t start = 0;
    for (std::size_t comma; start <= text.size(); start = comma + 1) {
        comma = std::min(text.find(',', start), text.size());
        if (comma == start) {
            *error = option + " wants check names separated by commas, such as " + option +
                     " values,lifecycle, got '" + text + "'";
            return false;
        }
        names->push_back(text.substr(start, comma - start));
    }
    return true;
}

OptionTable ValidateOptionTable(Command* command) {
    OptionTable table;
    ValidateOptions& v = command->validate;
    // This sets the Command-wide json field, the same one --json sets for info, not a field of
    // ValidateOptions.
    table.flags["--json"] = [command] { command->json = true; };
    table.flags["--strict"] = [&v] { v.strict = true; };
    table.withValue["--timeout"] = [&v](const std::string& t, std::string* e) {
        return ParsePositive("--timeout", t, kMaxValidateTimeout, &v.timeout, e);
    };
    table.withValue["--frame-budget"] = [&v](const std::string& t, std::string* e) {
        return ParsePositive("--frame-budget", t, kMaxFrameBudgetMs, &v.frameBudgetMs, e);
    };
    table.withValue["--only"] = [&v](const std::string& t, std::string* e) {
        return AddNames("--only", t, &v.only, e);
    };
    table.withValue["--skip"] = [&v](const std::string& t, std::string* e) {
        return AddNames("--skip", t, &v.skip, e);
    };
    table.withValue["--repeat"] = [&v](const std::string& t, std::string* e) {
        return ParseWholeNumber("--repeat", t, 1, kMaxValidateRepeat, &v.repeat, e);
    };
    table.withValue["--seed"] = [&v](const std::string& t, std::string* e) {
        int seed = 0;
        // Limited to non-negative int, so the cast to a 32-bit unsigned seed keeps the value
        // unchanged; the largest seed is 2147483647.
        if (!ParseWholeNumber("--seed", t, 0, std::numeric_limits<int>::max(), &seed, e)) return false;
        v.seed = static_cast<std::uint32_t>(seed);
        return true;
    };
    table.withValue["--junit"] = [&v](const std::string& t, std::string* e) {
        if (t.empty()) {
            *e = "--junit wants a file name, such as --junit validate.xml";
            return false;
        }
        v.junit = t;
        return true;
    };
    AddHostTimeOption(table, command);
    return table;
}

// The commands that take a plug-in (bench: one or two), with their option tables.
struct PluginCommand {
    // The exact command word that selects this entry.
    const char* name;
    CommandKind kind;
    // Builds a fresh table whose handlers write into the given Command.
    OptionTable (*options)(Command*);
};

// Searched in order by exact name; the order only matters if two entries shared a name.
const PluginCommand kPluginCommands[] = {
    {"info", CommandKind::Info, InfoOptions},        {"render", CommandKind::Render, RenderOptionTable},
    {"bench", CommandKind::Bench, BenchOptionTable}, {"validate", CommandKind::Validate, ValidateOptionTable},
    {"play", CommandKind::Play, PlayOptionTable},
};

// Exact and case-sensitive, so "Render" is an unknown command.
const PluginCommand* FindPluginCommand(const std::string& name) {
    for (const PluginCommand& command : kPluginCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

bool IsHelpFlag(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// A lone "-" is not an option, so it is handled as a bare word.
bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Reads the arguments after COMMAND: the plug-in path and the options, in any order. Accepts
// "--name value" and "--name=value".
bool ParseOptions(const std::vector<std::string>& args, std::size_t first, const OptionTable& table,
                  const std::string& commandName, std::string* plugin, std::string* secondArgument,
                  std::string* error) {
    // Computed once for the whole loop; used both for suggestions and to spot a missing value.
    const OptionTableNames names = NamesOf(table);
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The first non-empty bare word fills the plug-in path. The next fills secondArgument when
        // the caller passed one. Anything else, including an empty string, is an unexpected
        // argument.
        if (!LooksLikeOption(arg)) {
            if (plugin->empty() && !arg.empty()) {
                *plugin = arg;
                continue;
            }
            if (secondArgument && secondArgument->empty() && !arg.empty()) {
                *secondArgument = arg;
                continue;
            }
            *error = "unexpected argument '" + arg + "': " + commandName + " takes one plug-in path";
            return false;
        }
        const std::size_t equals = arg.find('=');
        // Only "--" names split at '=': "--fps=25" gives name "--fps" with value "25", while
        // "-crf=18" stays a single name and is then unknown.
        const std::string name =
            arg.rfind("--", 0) == 0 && equals != std::string::npos ? arg.substr(0, equals) : arg;
        const auto flag = table.flags.find(name);
        // A flag matches only without "=value", so "--json=1" falls through to the valued lookup
        // and is reported as unknown.
        if (flag != table.flags.end() && name == arg) {
            flag->second();
            continue;
        }
        const auto option = table.withValue.find(name);
        if (option == table.withValue.end()) {
            // The suggestion, when there is one, goes into the message ahead of the hint to use
            // --help.
            const std::string suggestion = DidYouMean(name, names);
            *error = "unknown option '" + name + "' for " + commandName + " (" +
                     (suggestion.empty() ? "" : suggestion + " ") + "ffhost " + commandName +
                     " --help lists its options)";
            return false;
        }
        std::string value;
        if (name != arg) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && !IsOptionName(names, args[i + 1])) {
            value = args[++i];
        } else {
            *error = name + " needs a value (ffhost " + commandName + " --help shows an example)";
            return false;
        }
        // The handler writes its own message, so the error is returned unchanged.
        if (!option->second(value, error)) return false;
    }
    return true;
}

// As with ffmpeg, a render's lone last argument that is not the plug-in names the output.
bool TakeLastArgumentAsOutput(const std::vector<std::string>& args, const std::string& argument,
                              RenderOptions* render, std::string* error) {
    const std::string extension = ExtensionOf(argument);
    // A library extension means the user gave two plug-ins, not an output, so the message says so
    // instead of trying the name as an output.
    if (extension == ".so" || extension == ".dll" || extension == ".dylib") {
        *error = "unexpected argument '" + argument + "': render takes one plug-in path";
        return false;
    }
    // Only the final argument may be the implicit output: "render A.so out.mp4 --fps 25" is
    // refused.
    if (args.back() != argument) {
        *error = "unexpected argument '" + argument +
                 "': render takes the plug-in path, and the output as the last argument";
        return false;
    }
    // An explicit --output together with a trailing output name is ambiguous, so neither is
    // chosen.
    if (render->output) {
        *error = "two outputs: '" + argument + "' at the end and --output '" + render->output->path +
                 "': give one";
        return false;
    }
    OutputSpec output;
    if (RefuseStandardStream("--output", argument, error) || !ClassifyOutput(argument, &output, error))
        return false;
    render->output = output;
    return true;
}

bool CheckRenderCombination(const RenderOptions& r, const std::vector<std::string>& args,
                            std::string* error) {
    const bool video = r.output && r.output->kind == OutputKind::Video;
    // A video output with no background keeps transparency only in .mov or .webm, judged by
    // extension alone.
    if (video && r.background.kind == Background::Kind::None && !VideoKeepsAlpha(r.output->path)) {
        *error = "'" + r.output->path +
                 "' keeps no alpha: write .mov (ProRes 4444) or .webm (VP9) for video with alpha, or " +
                 "use --background checker or a colour such as --background '#202020'";
        return false;
    }
    // Searches the raw arguments for exact tokens, because after parsing only the last of -y and
    // -n is still visible.
    const auto given = [&args](const char* a, const char* b) {
        return std::find(args.begin(), args.end(), a) != args.end() ||
               std::find(args.begin(), args.end(), b) != args.end();
    };
    if (given("-y", "--overwrite") && given("-n", "--no-overwrite")) {
        *error = "-y (--overwrite) and -n (--no-overwrite) contradict each other: give one";
        return false;
    }
    // A cut of the clip applies only to video inputs; a demo input has an empty path and is named
    // "demo" in the message.
    if (!r.part.Whole() && r.input.kind != InputKind::Video) {
        *error = "-ss (--start) and -t (--length) cut a video input, and '" +
                 (r.input.path.empty() ? std::string("demo") : r.input.path) + "' is none: leave them out";
        return false;
    }
    const VideoEncoding& encoding = r.encoding;
    const bool encoderSet =
        !encoding.codec.empty() || encoding.crf || !encoding.pixelFormat.empty() || !encoding.preset.empty();
    if (encoderSet && !video) {
        std::string named;
        // The option named in the message is the first spelling in this list that appears as its
        // own argument.
        for (const char* option : {"-c:v", "-vcodec", "--codec", "-crf", "--crf", "-pix_fmt", "--pix-fmt",
                                   "-preset", "--preset"}) {
            if (named.empty() && std::find(args.begin(), args.end(), option) != args.end()) named = option;
        }
        *error = named + " sets the video encoder, and the output '" +
                 (r.output ? r.output->path : r.contactSheet) +
                 "' is no video: write one (such as out.mp4) or leave it out";
        return false;
    }
    return true;
}

}  // namespace

// Check order matters. "demo" and "camera" come before any path test. A frame field comes before
// the folder test. A folder test comes before extensions, so an existing directory named
// "clip.mp4" is a folder, and a name without an extension is taken as a folder even if it does not
// exist. "shots/" is a folder and "intro.MOV" a video.
bool ClassifyInput(const std::string& text, InputSpec* input, std::string* error) {
    if (text.empty()) {
        *error = "--input is empty: give 'demo', a .png file, a folder of .png files, a video or 'camera'";
        return false;
    }
    if (text == "demo") {
        *input = {InputKind::Demo, ""};
        return true;
    }
    if (text == "camera" || IsCameraDevice(text)) {
        *input = {InputKind::Camera, text == "camera" ? kDefaultCamera : text};
        return true;
    }
    const std::string extension = ExtensionOf(text);
    if (CountFrameFields(text) > 0) {
        // Anything with a frame field must then be a valid input pattern; it is never tried as a
        // plain file.
        if (!CheckPattern(text, true, error)) return false;
        *input = {InputKind::PngPattern, text};
    } else if (EndsWithSeparator(text) || IsDirectory(text) || extension.empty()) {
        *input = {InputKind::PngFolder, text};
    } else if (IsStillExtension(extension)) {
        *input = {InputKind::Still, text};
    } else if (IsVideoExtension(extension)) {
        *input = {InputKind::Video, text};
    } else {
        *error = "cannot read '" + text +
                 "' as input: use 'demo', a .png or .jpg file, a folder of .png files, a pattern " +
                 "such as frames/%04d.png, a video (" + VideoExtensionList() + ") or 'camera'";
        return false;
    }
    return true;
}

// Same order as ClassifyInput, but a single still output must be .png, and there is no demo or
// camera case.
bool ClassifyOutput(const std::string& text, OutputSpec* output, std::string* error) {
    if (text.empty()) {
        *error = "--output is empty: give a folder, a .png file, a pattern such as out/%04d.png, or a video";
        return false;
    }
    const std::string extension = ExtensionOf(text);
    if (CountFrameFields(text) > 0) {
        if (!CheckPattern(text, false, error)) return false;
        *output = {OutputKind::PngPattern, text};
    } else if (EndsWithSeparator(text) || IsDirectory(text) || extension.empty()) {
        *output = {OutputKind::PngFolder, text};
    } else if (extension == ".png") {
        *output = {OutputKind::PngFile, text};
    } else if (IsVideoExtension(extension)) {
        *output = {OutputKind::Video, text};
    } else {
        *error = "cannot write '" + text +
                 "': use a folder, a .png file, a pattern such as out/%04d.png, or a " + "video (" +
                 VideoExtensionList() + ")";
        return false;
    }
    return true;
}

bool ParseFrameSize(const std::string& text, FrameSize* size, std::string* error) {
    // The search runs on a lowercased copy so "1280X720" is accepted; Lower keeps the length, so
    // the index also fits the original text.
    const std::size_t x = Lower(text).find('x');
    int width = 0, height = 0;
    const bool numbers = x != std::string::npos && ParseInteger(text.substr(0, x), &width) &&
                         ParseInteger(text.substr(x + 1), &height);
    // kMaxFrameSide is converted once so that the comparisons are all in int.
    const int maxSide = static_cast<int>(kMaxFrameSide);
    if (numbers && width >= 1 && height >= 1 && width <= maxSide && height <= maxSide) {
        *size = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        return true;
    }
    *error = "--size wants WIDTHxHEIGHT with sides from 1 to " + std::to_string(kMaxFrameSide) +
             ", such as 1280x720, got '" + text + "'";
    return false;
}

// Fields between colons are folded in base 60, so at most three give hours, minutes and seconds.
// "1:05" gives 1 and then 1*60+5 = 65. "1:02:03.5" gives 3723.5. "12.5" is one field and means
// seconds.
bool ParseClipTime(const std::string& option, const std::string& text, double* seconds, std::string* error) {
    double total = 0.0;
    std::size_t start = 0;
    int fields = 0;
    bool valid = !text.empty();
    while (valid && start <= text.size()) {
        const std::size_t colon = std::min(text.find(':', start), text.size());
        const std::string field = text.substr(start, colon - start);
        double value = 0.0;
        const bool last = colon == text.size();
        // Hours and minutes are whole; minutes and seconds after a colon stay below 60.
        valid = ++fields <= 3 && ParseNumber(field, &value) && value >= 0.0 &&
                (last || std::floor(value) == value) && (fields == 1 || value < 60.0);
        // Folding happens even after a failed field, but valid is then false and the loop ends
        // before the total is used.
        total = total * 60.0 + value;
        // After the last field colon equals the size, so start passes the end and the loop stops.
        start = colon + 1;
    }
    // The finiteness test catches totals too large for a double before the kMaxClipSeconds limit
    // is applied.
    if (valid && std::isfinite(total) && total <= kMaxClipSeconds) {
        *seconds = total;
        return true;
    }
    *error = option + " wants a time in seconds (12.5) or as [HH:]MM:SS (1:05), got '" + text + "'";
    return false;
}

// "30000/1001" gives about 29.97. Without a slash, the denominator stays 1, so "25" means 25.
bool ParseFrameRate(const std::string& text, double* fps, std::string* error) {
    const std::size_t slash = text.find('/');
    double numerator = 0.0, denominator = 1.0;
    const bool parsed = slash == std::string::npos ? ParseNumber(text, &numerator)
                                                   : ParseNumber(text.substr(0, slash), &numerator) &&
                                                         ParseNumber(text.substr(slash + 1), &denominator);
    // The positive-denominator test comes before the division in the && chain, so "30/0" is
    // rejected without dividing by zero.
    if (parsed && numerator > 0.0 && denominator > 0.0 && numerator / denominator <= kMaxFps) {
        *fps = numerator / denominator;
        return true;
    }
    *error = "--fps wants a rate above 0 and at most " + FormatNumber(kMaxFps) +
             ", such as 25, 29.97 or 30000/1001, got '" + text + "'";
    return false;
}

// Decided by extension alone; the chosen codec is not consulted.
bool VideoKeepsAlpha(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    return extension == ".mov" || extension == ".webm";
}

bool ParseBackground(const std::string& text, Background* background, std::string* error) {
    // The keywords are case-insensitive ("Checker" works), and checker gives a value-initialised
    // Background.
    const std::string lower = Lower(text);
    if (lower == "checker") {
        *background = {};
        return true;
    }
    if (lower == "none") {
        *background = {Background::Kind::None, 0, 0, 0};
        return true;
    }
    if (lower == "input") {
        *background = {Background::Kind::Input, 0, 0, 0};
        return true;
    }
    // Starting at -1 makes any component that is not parsed fail the range test below.
    int rgb[3] = {-1, -1, -1};
    if (lower.size() == 7 && lower[0] == '#' &&
        std::all_of(lower.begin() + 1, lower.end(), [](unsigned char c) { return std::isxdigit(c); })) {
        // Two hex digits per channel: "#202020" gives 32, 32, 32. All six digits are already
        // checked, so each stoi call parses cleanly.
        for (int i = 0; i < 3; ++i) rgb[i] = std::stoi(lower.substr(1 + 2 * i, 2), nullptr, 16);
    } else {
        // Decimal form "R,G,B", split at the first two commas of the original text; c2 stays npos
        // when there is no first comma.
        const std::size_t c1 = text.find(','), c2 = c1 == std::string::npos ? c1 : text.find(',', c1 + 1);
        const bool parsed = c2 != std::string::npos && ParseInteger(text.substr(0, c1), &rgb[0]) &&
                            ParseInteger(text.substr(c1 + 1, c2 - c1 - 1), &rgb[1]) &&
                            ParseInteger(text.substr(c2 + 1), &rgb[2]);
        // A partial parse may have written some components, so one is reset to ensure the range
        // test fails.
        if (!parsed) rgb[0] = -1;
    }
    if (std::all_of(std::begin(rgb), std::end(rgb), [](int c) { return c >= 0 && c <= 255; })) {
        *background = {Background::Kind::Colour, static_cast<std::uint8_t>(rgb[0]),
                       static_cast<std::uint8_t>(rgb[1]), static_cast<std::uint8_t>(rgb[2])};
        return true;
    }
    *error = "--background wants checker, none, input, #RRGGBB or R,G,B (0 to 255 each), got '" + text + "'";
    return false;
}

bool ParseArguments(const std::vector<std::string>& args, Command* command, std::string* error) {
    *command = Command{};
    if (args.empty()) {
        *error =
            "no command given: try 'ffhost render PLUGIN' or 'ffhost info PLUGIN' (ffhost --help lists all)";
        return false;
    }
    const std::string& verb = args[0];
    if (IsHelpFlag(verb) || verb == "help") {
        command->kind = CommandKind::Help;
        // A topic is optional; "ffhost help" alone is general help, and an unknown topic is an
        // error.
        command->helpTopic = args.size() > 1 ? args[1] : "";
        if (command->helpTopic.empty() || HasHelpTopic(command->helpTopic)) return true;
        *error = "no help on '" + command->helpTopic + "': try " + HelpTopicList();
        return false;
    }
    if (verb == "--version") {
        command->kind = CommandKind::Version;
        return true;
    }
    const PluginCommand* known = FindPluginCommand(verb);
    if (!known) {
        *error = "unknown command '" + verb + "': use 'ffhost info PLUGIN', 'ffhost render PLUGIN', " +
                 "'ffhost bench PLUGIN', 'ffhost validate PLUGIN' or 'ffhost play PLUGIN' (ffhost --help "
                 "lists all)";
        return false;
    }
    // A help flag anywhere after a known command wins before any option is checked, so "render
    // A.so --bad --help" still shows help.
    if (std::any_of(args.begin() + 1, args.end(), IsHelpFlag)) {
        command->kind = CommandKind::Help;
        command->helpTopic = verb;
        return true;
    }
    command->kind = known->kind;
    std::string lastArgument;
    // Bench takes its second bare word as plug-in B. Render holds it for the implicit output
    // check. The other commands pass null, so a second bare word is an error.
    std::string* secondArgument = known->kind == CommandKind::Bench    ? &command->bench.pluginB
                                  : known->kind == CommandKind::Render ? &lastArgument
                                                                       : nullptr;
    if (!ParseOptions(args, 1, known->options(command), verb, &command->plugin, secondArgument, error)) {
        return false;
    }
    // Run after all options are parsed, so an --output given anywhere on the line is already
    // known.
    if (!lastArgument.empty() && !TakeLastArgumentAsOutput(args, lastArgument, &command->render, error))
        return false;
    if (command->plugin.empty()) {
        *error = verb + " needs the plug-in library: ffhost " + verb + " path/to/Plugin.so";
        return false;
    }
    if (command->kind == CommandKind::Bench) {
        // The defaults apply only when no --size was given; any explicit size replaces them.
        if (command->bench.sizes.empty()) command->bench.sizes = {{1280, 720}, {1920, 1080}};
        if (!command->bench.paramsB.empty() && command->bench.pluginB.empty()) {
            *error =
                "--param-b sets parameters of PLUGIN_B: give a second library (it may be the same one), "
                "as in ffhost bench A.so A.so --param-b Debris=1";
            return false;
        }
        return true;
    }
    if (command->kind != CommandKind::Render) return true;
    // With neither an output nor a contact sheet, frames go to the default PNG folder; a contact
    // sheet alone writes no frames.
    if (!command->render.output && command->render.contactSheet.empty()) {
        command->render.output = OutputSpec{OutputKind::PngFolder, kDefaultOutputFolder};
    }
    return CheckRenderCombination(command->render, args, error);
}

}  // namespace ffhost
