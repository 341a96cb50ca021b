#include "HelpText.h"

namespace ffhost {
namespace {

const char* const kOverview =
    R"(ffhost: a headless FFGL 2 host. Loads a plug-in library, feeds it pictures and
writes what it draws, without a VJ host or a window.

usage:
  ffhost info PLUGIN [--json]      the plug-in's identity and parameters
  ffhost render PLUGIN [options]   run frames through the plug-in and save them
  ffhost bench PLUGIN [PLUGIN_B]   time a steady frame; compare two builds in one run
  ffhost help [info|render|bench]  more about a command
  ffhost --version

examples:
  ffhost info build/default/plugin/OrvFumaroleon.so
  ffhost render OrvFumaroleon.so --output demo.mp4 --contact-sheet sheet.png
  ffhost render OrvFumaroleon.so --param Palette=Fire --param "Line Width=0.7" --output frames/

exit codes: 0 success, 1 the run failed, 2 the command line needs fixing.
)";

const char* const kInfo = R"(ffhost info PLUGIN [--json]

Prints the plug-in's identifier, name, type, API and plug-in versions, and every parameter:
index, internal and display name, type, default, range and option labels with their values.

  --json    the same as one JSON object, for scripts
)";

const char* const kRender = R"(ffhost render PLUGIN [options]

Runs frames through the plug-in and writes what it draws.

input (--input, default demo):
  demo                 a built-in animated keyed person over a transparent background
  picture.png          one picture, shown on every frame (straight alpha in the file)
  folder/              every .png in the folder, in name order
  frames/%04d.png      a numbered sequence, starting at 0 or 1
  clip.mp4             a video, decoded by ffmpeg (.mp4 .mov .mkv .webm .avi .m4v .gif .mpg .mpeg)

output:
  --output folder/     numbered PNG frames with alpha (default: ffhost-frames/)
  --output out.png     one PNG with alpha: the last frame
  --output o/%04d.png  numbered PNG frames named by the pattern, from 0
  --output out.mp4     a video through ffmpeg, over the background (video keeps no alpha)
  --contact-sheet s.png  a grid of frames picked evenly from the render
  --sheet-columns N    columns of the sheet (default 4)
  --sheet-tiles N      frames on the sheet (default 12, at most the frame count)
  --background B       behind video and sheet: checker (default), none (sheet only: keep
                       alpha), #RRGGBB or R,G,B

frames and time:
  --size WxH           frame size (default: the input's size; 960x540 for the demo)
  --frames N           number of frames (default: the input's length; 90 for the demo or
                       a still picture)
  --fps F              frames per second (default: the video's rate, or 30)
  --bpm B              tempo sent to the plug-in, 4 beats per bar (default 120)
  --realtime           let the plug-in follow the wall clock; without it the plug-in's
                       deterministic clock follows host time = frame / fps, so renders repeat
                       exactly

parameters:
  --param NAME=VALUE   repeatable; NAME is the internal or display name ("Line_Width" or
                       "Line Width"), VALUE a number in the parameter's own units or an option
                       label (--param Palette=Fire, --param "Render Scale=50%")

progress:
  --quiet, -q          print nothing but errors
)";

const char* const kBench = R"(ffhost bench PLUGIN [PLUGIN_B] [options]

Times a steady frame of the built-in demo picture through the plug-in: the whole frame and each
section the plug-in marks with a GL debug group, with glFinish at every bound, in wall and CPU
milliseconds (CPU: every thread of the process, the GL driver's included), as min / median / max.
Also the time to instantiate a first and a second instance, and a pass-through baseline: the
host drawing its input with one textured quad, in the same run. With PLUGIN_B, the two run
interleaved frame by frame and B / A is printed, so two builds compare fairly on a busy machine.
Mesa's on-disk shader cache is switched off (unless MESA_SHADER_CACHE_DISABLE is set), so
instantiation is timed compiling.

  --size WxH           repeatable (default: 1280x720 and 1920x1080)
  --frames N           timed frames per size, after 5 warm-up frames (default 30)
  --param NAME=VALUE   repeatable, as for render; applied to both plug-ins
  --json               the figures as one JSON object
)";

}  // namespace

std::string HelpText(const std::string& topic) {
    if (topic == "info") return kInfo;
    if (topic == "render") return kRender;
    if (topic == "bench") return kBench;
    return kOverview;
}

}  // namespace ffhost
