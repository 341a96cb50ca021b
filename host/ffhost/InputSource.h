// Where the pictures fed to the plug-in come from: the built-in demo, one PNG, a PNG sequence
// or a video. Every source delivers premultiplied RGBA8 at the render size, rows bottom to top.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Picture.h"

namespace ffhost {

class InputSource {
public:
    virtual ~InputSource() = default;

    // How many frames the input holds; -1 when it never ends (the demo, a still picture) or
    // the file does not say (some videos).
    virtual int Length() const = 0;

    // The input's own size; for the demo, the default render size.
    virtual FrameSize NativeSize() const = 0;

    // The input's own frame rate, or 0 when it has none.
    virtual double NativeFps() const { return 0.0; }

    // Delivers the input at `fps` (before Start): a video repeats or drops frames to keep its
    // duration, and Length() follows; inputs without a rate of their own ignore it.
    virtual void Retime(double) {}

    // Degrees a video's stored picture is turned to stand upright; 0 for other inputs.
    virtual int Rotation() const { return 0; }

    // The codec of the sound a video output can keep; empty when the input has none.
    virtual std::string AudioCodec() const { return {}; }

    // True when the input carries alpha: for files, when their first picture has a pixel that is
    // not fully opaque; for video, when the stream has an alpha channel.
    virtual bool HasAlpha() const = 0;

    // Prepares delivery at the render size.
    virtual bool Start(FrameSize size, std::string* error) = 0;

    // What the input's decoder printed while the frames were read, for a note: a damaged clip
    // renders, and the user learns of it. Empty when nothing was said.
    virtual std::string DecoderNote() const { return {}; }

    // `count` frames spread over the input at `size`, for measuring it as a whole; for inputs
    // without frames to spread over, none.
    virtual std::vector<host::Picture> FramesAcross(int /*count*/, FrameSize /*size*/) { return {}; }

    // Frame `index`, at `seconds` of host time, into a picture of the render size. Returns
    // false at the end of the input (with `error` left empty) or on failure (with the reason).
    virtual bool Read(int index, double seconds, host::Picture* picture, std::string* error) = 0;
};

// Opens the input: reads a still picture, lists a sequence or probes a video, of which only
// `part` is read. False, with the reason, when it cannot be read.
std::unique_ptr<InputSource> OpenInput(const InputSpec& input, std::string* error, const ClipPart& part = {});

// A mixer's second input: `input` (--input2), or the demo when it is not given.
std::unique_ptr<InputSource> OpenSecondInput(const std::optional<InputSpec>& input, std::string* error);

// "clip.mp4: 1280x720, 17 frames, 30 fps, opaque", for the line that starts a render; "17 frames
// from 2.5 s (-t 0.57 s)" for a part of a clip.
std::string DescribeInput(const InputSpec& source, const InputSource& input, const ClipPart& part = {});

}  // namespace ffhost
