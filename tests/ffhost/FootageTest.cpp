// ffhost on footage as cameras and phones make it: small clips made here with ffmpeg's test
// sources (a rotation tag, a tone), rendered, and checked with ffprobe and decoded frames.
#include <cmath>
#include <cstdlib>

#include "Backdrop.h"
#include "FfhostRun.h"
#include "System.h"
#include "VideoReader.h"

namespace ffhost {
namespace {

// Each test builds its own small clips with ffmpeg inside the scratch folder, so no media files
// are kept with the tests.
class Footage : public VideoToolsFolder {
protected:
    // Runs ffmpeg with `args` after its quiet options; fails the test when it fails.
    void Ffmpeg(const std::vector<std::string>& args) {
        // "-y" lets ffmpeg overwrite an existing output without asking, "-nostdin" keeps it from
        // reading the terminal, and "-v error" limits its log to errors, so only real failures
        // show.
        std::vector<std::string> command = {"ffmpeg", "-v", "error", "-nostdin", "-y"};
        command.insert(command.end(), args.begin(), args.end());
        std::string error;
        auto child = ChildProcess::Start(command, ChildProcess::Direction::ToChild, &error);
        // An ASSERT inside this void helper returns from the helper only; the calling test carries
        // on after a failed clip unless a later assertion stops it.
        ASSERT_TRUE(child) << error;
        ASSERT_EQ(child->Finish(), 0) << "ffmpeg failed making a test clip";
    }

    // A 64x36 test picture at 25 fps with a 440 Hz tone, one second long.
    std::string MakeClip(const std::string& name, const std::vector<std::string>& extra = {}) {
        // Two lavfi inputs give the picture and the tone; the video is encoded as H.264 in
        // yuv420p, and the sound is left to ffmpeg's default for the container, which the tests
        // expect to be AAC for .mp4.
        std::vector<std::string> args = {
            "-f",   "lavfi",   "-i",       "testsrc=size=64x36:rate=25:duration=1",
            "-f",   "lavfi",   "-i",       "sine=frequency=440:duration=1",
            "-c:v", "libx264", "-pix_fmt", "yuv420p"};
        // Extra options go after the inputs and before the output path, so they act as output
        // options: {"-c:a", "pcm_s16le"} makes the sound PCM in a .mov.
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(Str(name));
        Ffmpeg(args);
        return Str(name);
    }
};

// ffprobe's answer for one entry of one stream ("v:0", "a:0"), such as "r_frame_rate".
std::string Probe(const std::string& path, const std::string& stream, const std::string& entry) {
    std::string error, text;
    // "noprint_wrappers=1:nokey=1" makes ffprobe print only the bare value, one per line, with no
    // section headers or "key=" prefix.
    auto child = ChildProcess::Start({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                      "stream=" + entry, "-of", "default=noprint_wrappers=1:nokey=1", path},
                                     ChildProcess::Direction::FromChild, &error);
    // When ffprobe cannot start, the error text comes back instead, so the calling EXPECT_EQ fails
    // and shows why.
    if (!child) return error;
    char chunk[256];
    // Reads until Read returns 0, gathering the whole answer before keeping its first line.
    for (std::size_t got; (got = child->Read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    child->Finish();
    // With no matching stream ffprobe prints nothing; find then gives npos and substr returns the
    // empty string, which the "-an" check relies on.
    return text.substr(0, text.find('\n'));
}

// Frame `index` of a video as RGB rows top to bottom, turned back from YUV by BT.709 as players
// do for ffhost's tagged output; or, with `bt709` false, as ffmpeg reads the untagged test clips.
std::vector<std::uint8_t> DecodedFrame(const std::string& path, int index, std::uint32_t width,
                                       std::uint32_t height, bool bt709 = true) {
    std::string error;
    // The comma inside eq() is escaped because a bare comma would split the filter graph;
    // "-fps_mode passthrough" keeps ffmpeg from duplicating or dropping frames around the selected
    // one, and the raw rgb24 bytes go to standard output.
    auto child = ChildProcess::Start(
        {"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-vf",
         "select=eq(n\\," + std::to_string(index) + ")" +
             (bt709 ? ",scale=in_color_matrix=bt709:in_range=tv" : ""),
         "-fps_mode", "passthrough", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
        ChildProcess::Direction::FromChild, &error);
    // Three bytes per pixel: 36x64 needs 6912 bytes.
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    EXPECT_TRUE(child) << error;
    if (!child) return {};
    // The expectation needs this single Read to return every byte; after a short read, the partly
    // filled buffer is still returned.
    EXPECT_EQ(child->Read(rgb.data(), rgb.size()), rgb.size()) << path << " frame " << index;
    child->Finish();
    return rgb;
}

// A PNG frame flattened as video output flattens it, rows top to bottom.
std::vector<std::uint8_t> FlattenedTopDown(const host::Picture& picture, const Background& background) {
    // FlattenToRGB fills bottomUp; rgb gets the same rows in reverse order to match the top-down
    // frames ffmpeg decodes.
    std::vector<std::uint8_t> bottomUp(std::size_t(picture.width) * picture.height * 3), rgb(bottomUp.size());
    // The backdrop has four bytes per pixel, like the picture's RGBA, and BackdropBgra fills it
    // for the given background.
    std::vector<std::uint8_t> backdrop(picture.rgba.size());
    BackdropBgra(background, picture.width, picture.height, backdrop.data());
    FlattenToRGB(picture, backdrop.data(), bottomUp.data());
    const std::size_t row = std::size_t(picture.width) * 3;
    for (std::uint32_t y = 0; y < picture.height; ++y)
        std::copy_n(&bottomUp[y * row], row, &rgb[(picture.height - 1 - y) * row]);
    return rgb;
}

// Peak signal-to-noise ratio in dB over every byte: a mean squared error of 1 gives
// 10·log10(65025) ≈ 48.1, and one of 65 gives about 30.
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Mismatched or empty buffers, as a failed decode leaves, score 0, so every "greater than"
    // check fails.
    if (a.size() != b.size() || a.empty()) return 0.0;
    double squares = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) squares += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mean = squares / a.size();
    // Identical buffers would give log10 of infinity, so they are capped at 99 instead.
    return mean == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

TEST_F(Footage, PhoneClipComesOutUprightWithItsSoundUnderTheEffect) {
    // The stored picture is 64x36; the rotation tag written next makes players show it as 36x64.
    const std::string stored = MakeClip("stored.mp4");
    const std::string phone = Str("phone.mp4");
    // "-c copy" remuxes without re-encoding, and "-metadata:s:v:0 rotate=90" tags only the first
    // video stream.
    Ffmpeg({"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", phone});
    // Gain 0: the fixture draws nothing, so what the video shows is the input behind it.
    const RunResult run = RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--param", "Gain=0", "--background",
                                     "input", "-i", phone, Str("out.mp4")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(
        run.output.find("phone.mp4: 36x64 upright (stored turned by 90°), 25 frames, 25 fps, with sound"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("sound copied: aac"), std::string::npos) << run.output;
    VideoInfo info;
    std::string error;
    ASSERT_TRUE(ProbeVideo(Str("out.mp4"), &info, &error)) << error;
    EXPECT_EQ(info.width, 36u);
    EXPECT_EQ(info.height, 64u);
    EXPECT_EQ(info.frames, 25);
    EXPECT_EQ(info.audioCodec, "aac");
    // Both streams of the output must last the same time to within 0.05 s.
    EXPECT_NEAR(std::atof(Probe(Str("out.mp4"), "a:0", "duration").c_str()),
                std::atof(Probe(Str("out.mp4"), "v:0", "duration").c_str()), 0.05);
    // The same picture as ffmpeg's own upright decoding of the phone clip: bars across, not
    // squashed bars down.
    for (int frame : {0, 24}) {
        // The phone clip is decoded without the BT.709 scale because it is untagged; ffmpeg
        // applies its rotation tag itself, so its frame is also 36x64.
        EXPECT_GT(
            Psnr(DecodedFrame(Str("out.mp4"), frame, 36, 64), DecodedFrame(phone, frame, 36, 64, false)),
            30.0)
            << "frame " << frame;
    }
    // The unrotated stored frame has the same byte count (64·36·3) but a different layout, so a
    // PSNR under 20 shows that the output did not just copy the stored picture.
    EXPECT_LT(Psnr(DecodedFrame(Str("out.mp4"), 0, 36, 64), DecodedFrame(stored, 0, 36, 64, false)), 20.0);
}

TEST_F(Footage, SoundFollowsTheFramesAndIsEncodedWhereItCannotBeCopied) {
    // PCM sound in a .mov cannot go into .mp4 as it is, so ffhost has to encode it; the test
    // expects AAC.
    const std::string clip = MakeClip("pcm.mov", {"-c:a", "pcm_s16le"});
    const RunResult part = RunFfhost(
        {"render", FFHOST_FIXTURE_EFFECT, "-i", clip, "--frames", "10", "-q", "-o", Str("part.mp4")});
    ASSERT_EQ(part.exitCode, 0) << part.output;
    EXPECT_EQ(Probe(Str("part.mp4"), "a:0", "codec_name"), "aac");
    // Ten frames at 25 fps: the sound stops with them.
    EXPECT_NEAR(std::atof(Probe(Str("part.mp4"), "a:0", "duration").c_str()), 0.4, 0.05);

    const RunResult silent = RunFfhost(
        {"render", FFHOST_FIXTURE_EFFECT, "-i", clip, "--frames", "3", "-an", "-o", Str("silent.mkv")});
    ASSERT_EQ(silent.exitCode, 0) << silent.output;
    EXPECT_EQ(Probe(Str("silent.mkv"), "a:0", "codec_name"), "");
    EXPECT_EQ(Probe(Str("silent.mkv"), "v:0", "codec_name"), "h264");
}

// Doubling the rate of a one-second 25 fps clip must still give one second: 50 frames, with sound
// of the same length.
TEST_F(Footage, AnotherRateKeepsTheClipsDuration) {
    const std::string clip = MakeClip("clip.mp4");
    const RunResult faster =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", clip, "-r", "50", Str("fast.mp4")});
    ASSERT_EQ(faster.exitCode, 0) << faster.output;
    EXPECT_NE(faster.output.find("rendered 50 frames of 64x36 at 50 fps"), std::string::npos)
        << faster.output;
    EXPECT_NE(
        faster.output.find("note: the clip's 25 fps played at 50 fps keeps its duration: frames repeated "
                           "(25 become 50)"),
        std::string::npos)
        << faster.output;
    EXPECT_EQ(Probe(Str("fast.mp4"), "v:0", "r_frame_rate"), "50/1");
    EXPECT_NEAR(std::atof(Probe(Str("fast.mp4"), "v:0", "duration").c_str()), 1.0, 0.05);
    EXPECT_NEAR(std::atof(Probe(Str("fast.mp4"), "a:0", "duration").c_str()), 1.0, 0.05);

    const RunResult ntsc = RunFfhost(
        {"render", FFHOST_FIXTURE_EFFECT, "-i", clip, "-r", "30000/1001", "-q", "-o", Str("ntsc.mp4")});
    ASSERT_EQ(ntsc.exitCode, 0) << ntsc.output;
    EXPECT_EQ(Probe(Str("ntsc.mp4"), "v:0", "r_frame_rate"), "30000/1001");
    EXPECT_EQ(Probe(Str("ntsc.mp4"), "v:0", "nb_frames"), "30");
}

TEST_F(Footage, TheInputGoesBehindTheEffectOnEveryOutput) {
    // One 48x32 still; with Gain=0 the effect draws nothing, so each output shows only what lies
    // behind it.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=48x32", "-frames:v", "1", Str("photo.png")});
    const RunResult bare =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--param", "Gain=0", "-i", Str("photo.png"), "--frames",
                   "1", "--contact-sheet", Str("s.png"), Str("bare.png")});
    ASSERT_EQ(bare.exitCode, 0) << bare.output;
    EXPECT_NE(bare.output.find("note: the input itself is not behind the effect: --background input"),
              std::string::npos)
        << bare.output;
    const RunResult layered =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--param", "Gain=0", "--background", "input", "-i",
                   Str("photo.png"), "--frames", "1", Str("layered.png")});
    ASSERT_EQ(layered.exitCode, 0) << layered.output;
    EXPECT_EQ(layered.output.find("not behind the effect"), std::string::npos) << layered.output;
    const host::Picture input = ReadPng(Path("photo.png"));
    EXPECT_EQ(ReadPng(Path("layered.png")).rgba, input.rgba);
    const host::Picture nothing = ReadPng(Path("bare.png"));
    // Every byte of the bare frame, alpha included, is zero: fully transparent, with nothing of
    // the photo.
    EXPECT_TRUE(std::all_of(nothing.rgba.begin(), nothing.rgba.end(), [](std::uint8_t v) { return v == 0; }));

    // A container that keeps alpha, written over the default checkerboard: said, not silent.
    const RunResult mov =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--frames", "1", "-s", "32x18", Str("o.mov")});
    ASSERT_EQ(mov.exitCode, 0) << mov.output;
    EXPECT_NE(
        mov.output.find("'" + Str("o.mov") + "' could keep alpha, but it gets the checkerboard baked in"),
        std::string::npos)
        << mov.output;
}

TEST_F(Footage, JpegSequencesFromAnyNumberAndRefusalsAlike) {
    std::filesystem::create_directories(Path("shots"));
    // "-start_number 100" numbers the three stills 0100 to 0102, so the sequence does not begin at
    // 0 or 1.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x18", "-frames:v", "3", "-start_number", "100",
            Str("shots/shot_%04d.jpg")});
    const RunResult pattern =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", Str("shots/shot_%04d.jpg"), Str("a/")});
    ASSERT_EQ(pattern.exitCode, 0) << pattern.output;
    EXPECT_NE(pattern.output.find("rendered 3 frames of 32x18"), std::string::npos) << pattern.output;
    const RunResult folder =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", Str("shots/"), "-y", Str("a/")});
    ASSERT_EQ(folder.exitCode, 0) << folder.output;
    EXPECT_NE(folder.output.find("-y: 3 files exist ('" + Str("a/frame_00000.png")), std::string::npos)
        << folder.output;

    std::filesystem::create_directories(Path("empty"));
    // An empty folder and a pattern that matches nothing must fail alike, with exit code 1 and the
    // same "holds no frames" message.
    const RunResult emptyFolder =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", Str("empty/"), Str("b/")});
    const RunResult noMatch =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", Str("shots/x_%04d.jpg"), Str("b/")});
    EXPECT_EQ(emptyFolder.exitCode, 1) << emptyFolder.output;
    EXPECT_EQ(noMatch.exitCode, 1) << noMatch.output;
    EXPECT_NE(emptyFolder.output.find("holds no frames"), std::string::npos) << emptyFolder.output;
    EXPECT_NE(noMatch.output.find("holds no frames"), std::string::npos) << noMatch.output;
}

TEST_F(Footage, ADarkClipGetsALumaKeyThatKeysIt) {
    // A night street: nothing brighter than a tenth of full scale.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=0.2", "-vf",
            "lutrgb=r=val/12:g=val/12:b=val/12", "-c:v", "libx264", "-pix_fmt", "yuv444p", Str("night.mp4")});
    const RunResult run = RunFfhost({"render", PluginPath(), "-i", Str("night.mp4"), "--param",
                                     "Mask Source=Luma Key", "--frames", "1", Str("keyed/")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string said =
        "note: keying by brightness; \"Luma Key\" 0.12 keeps 0% of 5 frames across the clip (median "
        "brightness 0.04)";
    const std::size_t at = run.output.find(said);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string marker = "--param \"Luma Key=";
    const std::size_t value = run.output.find(marker, at);
    ASSERT_NE(value, std::string::npos) << run.output;
    // atof reads the number after the marker and stops at the closing quote.
    const double suggested = std::atof(run.output.c_str() + value + marker.size());
    EXPECT_GT(suggested, 0.0);
    EXPECT_LT(suggested, 0.09);
}

TEST_F(Footage, AClipFadingInFromBlackIsKeyedByWhatFollows) {
    // A dim street that fades in from black: its first frame is black throughout.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=2", "-vf",
            "lutrgb=r=val/12:g=val/12:b=val/12,fade=in:st=0.6:d=0.2", "-c:v", "libx264", "-pix_fmt",
            "yuv444p", Str("fade.mp4")});
    const RunResult run =
        RunFfhost({"render", PluginPath(), "-i", Str("fade.mp4"), "--param", "Mask Source=Luma Key",
                   "--frames", "1", "-q", "--size", "64x36", "-o", Str("k.png")});
    // The second run writes to the same k.png, so it needs -y; without -q it prints the note the
    // first run kept quiet.
    const RunResult loud =
        RunFfhost({"render", PluginPath(), "-i", Str("fade.mp4"), "--param", "Mask Source=Luma Key",
                   "--frames", "1", "--size", "64x36", "-y", "-o", Str("k.png")});
    ASSERT_EQ(loud.exitCode, 0) << loud.output;
    // With -q nothing at all is printed, not even the keying note.
    EXPECT_EQ(run.output, "");
    const std::size_t at = loud.output.find("of 8 frames across the clip");
    ASSERT_NE(at, std::string::npos) << loud.output;
    const std::string marker = "--param \"Luma Key=";
    const std::size_t value = loud.output.find(marker, at);
    ASSERT_NE(value, std::string::npos) << loud.output;
    // Measured on the black first frame alone the key would be 0, keeping everything.
    const double suggested = std::atof(loud.output.c_str() + value + marker.size());
    // The suggestion must be above 0.02, which rules out a key taken from the black opening
    // frames.
    EXPECT_GT(suggested, 0.02) << loud.output;
    EXPECT_LT(suggested, 0.09) << loud.output;
}

TEST_F(Footage, StartAndLengthCutTheClipAndItsSound) {
    const std::string clip = Str("two.mp4");
    // A two-second clip of 50 frames with sound; whole/ holds every frame for comparison.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=2", "-f", "lavfi", "-i",
            "sine=frequency=440:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv444p", clip});
    ASSERT_EQ(RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", clip, "-q", Str("whole/")}).exitCode, 0);
    const RunResult part =
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", clip, "-ss", "0.4", "-t", "1", Str("part/")});
    ASSERT_EQ(part.exitCode, 0) << part.output;
    EXPECT_NE(part.output.find("25 frames from 0.4 s (-t 1 s)"), std::string::npos) << part.output;
    EXPECT_NE(part.output.find("rendered 25 frames"), std::string::npos) << part.output;
    // 0.4 s into the clip is its frame 10.
    EXPECT_EQ(FileBytes(Path("part/frame_00000.png")), FileBytes(Path("whole/frame_00010.png")));
    EXPECT_EQ(FileBytes(Path("part/frame_00024.png")), FileBytes(Path("whole/frame_00034.png")));

    ASSERT_EQ(
        RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", clip, "-ss", "1.5", "-q", Str("end.mp4")}).exitCode,
        0);
    // The frames at 1.52 to 1.96 s, and the half second of sound from 1.5 s.
    EXPECT_EQ(Probe(Str("end.mp4"), "v:0", "nb_frames"), "12");
    EXPECT_NEAR(std::atof(Probe(Str("end.mp4"), "a:0", "duration").c_str()), 0.5, 0.06);

    // A start at 3 s is past the two-second clip: exit code 1 and a message giving the clip's
    // length.
    const RunResult late = RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "-i", clip, "-ss", "3", Str("late/")});
    EXPECT_EQ(late.exitCode, 1) << late.output;
    EXPECT_NE(late.output.find("-ss 3 starts at or after the end of '" + clip + "', which lasts 2 s"),
              std::string::npos)
        << late.output;
}

TEST_F(Footage, EveryVideoFormatCarriesItsColourTags) {
    for (const std::string name : {"alpha.mov", "alpha.webm", "flat.mov", "flat.mkv"}) {
        // rfind from position 0 is a prefix test: the "alpha" names are rendered with no
        // background and keep their alpha, and the "flat" ones get the checkerboard.
        const bool alpha = name.rfind("alpha", 0) == 0;
        const RunResult run = RunFfhost({"render", FFHOST_FIXTURE_EFFECT, "--frames", "1", "-s", "32x18",
                                         "-q", "--background", alpha ? "none" : "checker", Str(name)});
        ASSERT_EQ(run.exitCode, 0) << name << ": " << run.output;
        for (const char* entry : {"color_space", "color_primaries", "color_transfer"})
            EXPECT_EQ(Probe(Str(name), "v:0", entry), "bt709") << name << " " << entry;
        // "tv" is limited range, as the BT.709 decoding in DecodedFrame assumes.
        EXPECT_EQ(Probe(Str(name), "v:0", "color_range"), "tv") << name;
    }
}

TEST_F(Footage, DefaultVideoKeepsTheStrands) {
    const std::vector<std::string> demo = {"render",   PluginPath(), "--size", "320x180",
                                           "--frames", "8",          "-q"};
    // The same render goes to a PNG folder and to an .mp4, so each video frame can be checked
    // against its PNG.
    std::vector<std::string> toPng = demo, toVideo = demo;
    toPng.insert(toPng.end(), {"-o", Str("png/")});
    toVideo.insert(toVideo.end(), {"-o", Str("demo.mp4")});
    ASSERT_EQ(RunFfhost(toPng).exitCode, 0);
    ASSERT_EQ(RunFfhost(toVideo).exitCode, 0);
    EXPECT_EQ(Probe(Str("demo.mp4"), "v:0", "color_space"), "bt709");
    EXPECT_EQ(Probe(Str("demo.mp4"), "v:0", "color_primaries"), "bt709");
    EXPECT_EQ(Probe(Str("demo.mp4"), "v:0", "color_transfer"), "bt709");
    EXPECT_EQ(Probe(Str("demo.mp4"), "v:0", "color_range"), "tv");
    for (int frame : {0, 4, 7}) {
        char name[32];
        // "%05d" gives names like frame_00004.png, the folder naming checked in FrameFilesTest.
        std::snprintf(name, sizeof name, "png/frame_%05d.png", frame);
        // Background{} is the default backdrop, the one the video run used with no --background
        // given.
        const std::vector<std::uint8_t> expected = FlattenedTopDown(ReadPng(Path(name)), Background{});
        EXPECT_GE(Psnr(DecodedFrame(Str("demo.mp4"), frame, 320, 180), expected), 35.0) << "frame " << frame;
    }
}

}  // namespace
}  // namespace ffhost
