/*
 * Holds ffhost's help texts as raw string constants and looks them up by topic. kTopics pairs each
 * command name with its text. HelpText, HasHelpTopic and HelpTopicList all walk that one table in
 * order, so an entry added there is returned, reported as known and listed in messages. A topic
 * not in the table, the empty string included, gets the overview. The texts are plain data:
 * nothing here checks that the options they describe exist in the command-line parser.
 */
#include "HelpText.h"

#include <iterator>

namespace ffhost {
namespace {

// Each text starts right after R"( and ends with the newline before )", so it has no leading blank
// line and exactly one trailing newline. Callers can therefore print any text as it is. The
// "ffhost help [...]" line repeats the five names in kTopics by hand, so a new topic belongs in
// both places. The exit codes listed here are what scripts read, so a change to the codes the
// commands return belongs in this text too.
const char* const kOverview =
    R"(ffhost: a headless FFGL 2 host. Loads a plug-in library, feeds it pictures and
writes what it draws, without a VJ host or a window.

usage:
  ffhost info PLUGIN [--json]       the plug-in's identity and parameters
  ffhost render PLUGIN [options]    run frames through the plug-in and save them
  ffhost bench PLUGIN [PLUGIN_B]    time a steady frame; compare two builds in one run
  ffhost validate PLUGIN [--json]   check that the plug-in behaves as FFGL hosts expect
  ffhost play PLUGIN [options]      a live window with a parameter panel; reloads a rebuilt plug-in
  ffhost help [info|render|bench|validate|play]  more about a command
  ffhost --version

PLUGIN is a path to the library; options may come before or after it.

examples:
  ffhost info build/default/plugin/OrvFumaroleon.so
  ffhost render OrvFumaroleon.so -i clip.mp4 --param "Mask Source=Luma Key" --background input out.mp4
  ffhost render OrvFumaroleon.so --output demo.mp4 --contact-sheet sheet.png
  ffhost render OrvFumaroleon.so --param Palette=Fire --param "Line Width=0.7" --output frames/
  ffhost validate OrvFumaroleon.so

exit codes: 0 success, 1 the run failed (validate: a check failed), 2 the command line needs
fixing, 3 the plug-in crashed (the line before names the FFGL call and the frame), 130
interrupted (Ctrl-C).
)";

// Two statements here match code shown in RunInfo and ReadThumbnail. The closing sentence
// describes the host-time line RunInfo prints after the text report. The "exit 1 when it has none"
// note matches ReadThumbnail returning false, and so kExitFailure, when a thumbnail file was asked
// for and the query fails.
const char* const kInfo = R"(ffhost info PLUGIN [--json] [--thumbnail FILE.png]

Prints the plug-in's identifier, name, type, API and plug-in versions, short name (code 33), the
inputs it takes (code 10) and whether it has a thumbnail (code 42), and every parameter: index,
internal and display name, type, default, what it shows (code 7), range and option labels with
their values.

  --json                the same as one JSON object, for scripts
  --thumbnail FILE.png  write the plug-in's thumbnail (exit 1 when it has none)

The text ends with the unit in which ffhost sends the host time (code 20) to plug-ins.
)";

// The longest text, grouped under input, output, frames and time, parameters and progress. Option
// names sit at two spaces and descriptions in one column, with wrapped lines indented to that
// column, so edits need to keep that indentation to stay readable in a terminal. The Luma Key
// example is the same command line as in the overview's examples, so a change to it belongs in
// both.
const char* const kRender = R"(ffhost render PLUGIN [options]

Runs frames through the plug-in and writes what it draws.

The start line describes the input: its size, frames, rate, sound, and whether it has alpha or
is opaque. An effect that keys on alpha sees an opaque picture as all foreground; key it by
brightness instead where the plug-in offers that (the start line measures 8 frames across a
clip, or a picture's first frame, and suggests a "Luma Key" value when needed), and put the
clip itself behind the effect:
  ffhost render OrvFumaroleon.so -i clip.mp4 --param "Mask Source=Luma Key" --background input out.mp4

input (--input, -i, default demo):
  demo                 a built-in animated keyed person over a transparent background
  picture.png          one picture, shown on every frame (straight alpha in the file; .jpg too)
  folder/              every .png and .jpg in the folder, in natural order (2 before 10)
  frames/%04d.png      a numbered sequence (.png or .jpg) from the lowest number present
                       (only %d and %0Nd number frames)
  clip.mp4             a video, decoded by ffmpeg (.mp4 .mov .mkv .webm .avi .m4v .gif .mpg .mpeg),
                       upright when it carries a rotation tag
  camera, /dev/video1  a camera (camera is /dev/video0), through ffmpeg's video4linux capture on
                       Linux: the newest picture at each frame; render takes 90 frames of it
                       unless --frames says otherwise
  --input2 INPUT       a mixer's second input, of the same kinds (default: demo). A source
                       takes no input; --input then only sets the size and length

output:
  --output, -o folder/ numbered PNG frames with alpha (default: ffhost-frames/); a last argument
                       that is not the plug-in is the output too
  -o out.png           one PNG with alpha: the last frame
  -o o/%04d.png        numbered PNG frames named by the pattern, from 0
  -o out.mp4           a video through ffmpeg, over the background
  -o out.mov, out.webm with --background none: video with alpha (ProRes 4444, VP9)
  --contact-sheet s.png  a grid of frames picked evenly from the render
  --sheet-columns N    columns of the sheet (default 4)
  --sheet-tiles N      frames on the sheet (default 12, at most the frame count)
  --background B       behind video and sheet: checker (default), none (keep alpha: sheet,
                       .mov, .webm), #RRGGBB or R,G,B; or input: the input picture under the
                       effect, on every output
  -c:v, --codec C      video codec (default H.264; ProRes 4444 or VP9 with alpha); ffmpeg
                       tries the encoder options on one blank frame before the render starts,
                       and they are refused (exit 2) for outputs that are not video
  -crf, --crf Q        video quality, 0 best (default 15 for H.264, else 18)
  -pix_fmt, --pix-fmt F  pixel format (default yuv444p; yuv420p for browsers and phones)
  -preset, --preset P  encoder preset, such as slow (H.264's default veryfast)
  -an, --no-audio      leave the input's sound out (kept by default: copied, or encoded
                       where the container does not take it)
  --overwrite, -y      replace outputs that exist, once the new output is complete (a frame
                       folder or pattern then loses its old frames); a render that fails
                       leaves them as they were
  --no-overwrite, -n   never replace an output (without either, an existing output is refused)
  A missing output folder is created when its parent exists; ffhost makes no chain of folders.
  Every file is written under a hidden temporary name and renamed when whole: a full disk
  or a failed write is an error (exit 1) that names the file and leaves no empty or cut file.
  A render stopped by a full disk keeps the PNG frames it wrote whole (when they replace
  nothing); one that fails otherwise removes the folders it made.

frames and time:
  --size, -s WxH       frame size (default: the input's size; 960x540 for the demo)
  --frames N           number of frames (default: the input's length; 90 for the demo or
                       a still picture)
  -ss, --start T       start that far into a video input: seconds (12.5) or [HH:]MM:SS (1:05)
  -t, --length T       read only that long of it; its sound is cut to match
  --fps, -r F          frames per second, such as 25 or 30000/1001 (default: the video's
                       rate, or 30); a video at another rate keeps its duration (frames
                       repeated or dropped)
  --bpm B              tempo sent to the plug-in, 4 beats per bar (default 120); only
                       plug-ins that follow the beat change with it
  --realtime           let the plug-in follow the wall clock; without it the plug-in's
                       deterministic clock follows host time = frame / fps, so renders repeat
                       exactly
  --host-time ms|seconds  the unit of the host time sent with code 20: milliseconds (the
                       default, as VJ hosts send it) or seconds (as the FFGL interface says)

parameters:
  --param NAME=VALUE   repeatable; NAME is the internal or display name ("Line_Width" or
                       "Line Width"), VALUE a number in the parameter's own units or an option
                       label, or the start of one, in any case (--param Palette=fire,
                       --param "Render Scale=50%", --param "Mask Source=Alpha")

progress:
  --quiet, -q          print nothing but errors; the plug-in's log callback lines are dropped
                       too (what the plug-in prints itself still shows). ffmpeg's messages
                       never reach the terminal while it works: when it fails, its last lines
                       and its command follow ffhost's error
  Ctrl-C stops at the end of the frame, finishes the video with the frames written and exits
  with 130.
)";

// Describes two runs in one process, PLUGIN and an optional PLUGIN_B. The --param-b option is
// documented as applying after --param and only to PLUGIN_B, which is what lets the same library
// be compared with itself under two settings.
const char* const kBench = R"(ffhost bench PLUGIN [PLUGIN_B] [options]

Times a steady frame of the built-in demo picture through the plug-in: the whole frame and each
section the plug-in marks with a GL debug group, with glFinish at every bound, in wall and CPU
milliseconds (CPU: every thread of the process, the GL driver's included), as min / median / max.
Also the time the plug-in takes to instantiate a first and a second instance (medians of four
rounds that alternate which library goes first), and a pass-through baseline: the
host drawing its input with one textured quad, in the same run. With PLUGIN_B, the two run
interleaved frame by frame and B / A is printed, so two builds compare fairly on a busy machine.
Mesa's on-disk shader cache is switched off (unless MESA_SHADER_CACHE_DISABLE is set), so
instantiation is timed compiling.

  --size WxH           repeatable (default: 1280x720 and 1920x1080)
  --frames N           timed frames per size, after 5 warm-up frames (default 30)
  --moving             the demo walks on at 60 frames per second, as render draws it, instead of
                       standing still; 60 warm-up frames, so that what motion sets off (debris)
                       is under way. Drawing and uploading the picture is not timed
  --param NAME=VALUE   repeatable, as for render; applied to both plug-ins
  --param-b NAME=VALUE repeatable; applied to PLUGIN_B only, after --param. PLUGIN_B may be the
                       same library, to compare two settings: ffhost bench A.so A.so --param-b X=1
  --json               the figures as one JSON object
  --host-time ms|seconds  the unit of the host time sent with code 20 (default ms), as for render
)";

// The usage line wraps over three lines, each continuation indented to start under the first
// option. The check names listed in the second paragraph are the ones --only and --skip take. Some
// details match GLResourceChecks.cpp: frame-time's default budget of 1000 ms and --frame-budget
// are what CheckFrameTime reads from target.frameBudgetMs and names in its messages. The
// gl-objects, resize-leaks and frame-growth descriptions match the three object checks there.
const char* const kValidate = R"(ffhost validate PLUGIN [--json] [--strict] [--only NAMES] [--skip NAMES]
                [--repeat N] [--seed N] [--frame-budget MS] [--junit FILE] [--timeout SECONDS]
                [--host-time ms|seconds]

Loads any FFGL 2 plug-in and checks, one by one, that it behaves as hosts expect. The
checks, by name: identity (the library loads; codes 0, 13, 34), instantiate (codes 18 and 19;
the plug-in's compile log), parameters (types, defaults, ranges, options), display-names (code
51), display-text (code 7 inside 16 bytes), values (in-range values, ends, middle and seeded
random ones, read back as set; NaN, infinite and out-of-range values refused or clamped, a
warning when not), events (code 46; options kept among their elements), glew (GL functions
loaded by the plug-in itself), lifecycle (GL state as the host set it), gl-errors,
two-instances, missing-input, output (valid premultiplied colour), coverage (every pixel of the
viewport drawn), padded-input (hardware size larger than the picture), sizes (1x1, odd, large),
frame-time (each frame within the budget), gl-objects (instantiate and de-instantiate cycles),
resize-leaks, frame-growth (objects made per resize or per frame of a live instance), threads
(instantiate on one thread, draw on another), two-contexts, bad-calls (unknown codes, calls
without an instance), null-inputs (a warning at most).

Each check reports PASS, WARN or FAIL with what it saw. It runs in a process of its own: a
crash, an abort or a hang is that check's FAIL (WARN for the null inputs), naming the FFGL call,
the frame and the parameter and value being set, and the other checks still run. A library that cannot be loaded, or an instance that cannot be made,
is one FAIL; the checks that needed it are listed as not run.

  --json               the report as one JSON object, always whole, with ffhost's version,
                       the GL renderer and each check's time
  --strict             a warning fails the run too
  --only NAMES         run only these checks (names separated by commas)
  --skip NAMES         run all but these
  --repeat N           run the checks N times; from the second round on in random order, with a
                       random parameter change between frames
  --seed N             the seed of the random values, orders and changes (default 1)
  --frame-budget MS    a frame that takes longer fails frame-time (default 1000)
  --junit FILE         also write the report as JUnit XML, for CI
  --timeout SECONDS    how long one check may take before it counts as hung (default 120)
  --host-time ms|seconds  the unit of the host time sent with code 20 (default ms, as VJ hosts
                       send it; seconds, as the FFGL interface says)

exit codes: 0 no check failed (warnings allowed unless --strict), 1 a check failed or the
plug-in could not be loaded, 2 the command line needs fixing.
)";

// Lists the options shared with render by name rather than repeating their text. Only options
// specific to play, the script actions and the keys are described in full here.
const char* const kPlay = R"(ffhost play PLUGIN [options]

Opens a window showing the plug-in's output live, with a panel of its parameters beside it.
When the library file changes on disk (a rebuild), it is loaded again in the same window,
keeping parameter values by name and the input's position; a build that fails to load or to
start leaves the last good one running and shows the error. Needs a display (X11).

Frame N has host time N / fps and the plug-in's deterministic clock, as in render, so a frame
saved from play equals render's frame N for the same options.

options, as for render: --input (a clip or sequence loops; camera shows live), --input2, --size/-s,
--fps, --bpm, --param, --background (behind the picture in the window and in recordings; input
layers the effect over the input), --realtime, --quiet/-q; and:
  --fast               draw as fast as the machine allows instead of at --fps (host time still
                       advances 1 / fps a frame)
  --every-frame        show every frame when the plug-in is slower than --fps, in slow motion,
                       instead of dropping frames to keep the input's time (a recording always
                       keeps every frame)
  --script FILE        timed actions, one a line: "TICK ACTION [ARGUMENT]", TICK counting the
                       window's frames from 0; # starts a comment. Actions:
                         param NAME=VALUE   as --param, shown from the next frame
                         key K              as pressing K (space left right r s f t v q)
                         save FILE.png      the plug-in's current frame, as render writes it
                         screenshot FILE.png  the whole window, panel included
                         wait-reload [S]    hold the frame and the script until the plug-in
                                            file has changed and was loaded again (or failed
                                            to) since the last wait-reload, at most S seconds
                                            (default 60)
                         quit               close the window

keys:
  space pause    left/right step a frame back/on    R restart time at frame 0
  S save the frame as ffhost-play-FRAME.png   V start/stop recording ffhost-play.mp4 (-2, -3, ...)
  F fullscreen   T section times of the frame (slows it down)    Q or Escape quit
)";

// Both fields point to string constants with static storage, so the table holds no copies and its
// pointers stay valid for the whole run.
struct Topic {
    const char* name;
    const char* text;
};

// The order here is the order HelpTopicList prints. Names are matched exactly and are
// case-sensitive.
const Topic kTopics[] = {
    {"info", kInfo}, {"render", kRender}, {"bench", kBench}, {"validate", kValidate}, {"play", kPlay}};

}  // namespace

// A linear search with an exact, case-sensitive comparison: "Render" or "render " gets the
// overview. Each call builds a new std::string from the constant.
std::string HelpText(const std::string& topic) {
    for (const Topic& known : kTopics) {
        if (topic == known.name) return known.text;
    }
    return kOverview;
}

// Uses the same matching as HelpText, so it is true exactly when HelpText would return a command's
// text rather than the overview.
bool HasHelpTopic(const std::string& topic) {
    for (const Topic& known : kTopics) {
        if (topic == known.name) return true;
    }
    return false;
}

// With the five topics, the result is "ffhost help info, ffhost help render, ffhost help bench,
// ffhost help validate or ffhost help play". A table of two would give "A or B", and a table of
// one a single name with no separator.
std::string HelpTopicList() {
    std::string list;
    for (std::size_t i = 0; i < std::size(kTopics); ++i) {
        // No separator goes before the first name. The last name gets " or " (i + 1 equals the
        // count only at the last index), and every other name gets ", ".
        if (i > 0) list += i + 1 == std::size(kTopics) ? " or " : ", ";
        // The std::string is needed because a literal plus a const char* would be pointer
        // arithmetic, not concatenation.
        list += std::string("ffhost help ") + kTopics[i].name;
    }
    return list;
}

}  // namespace ffhost
