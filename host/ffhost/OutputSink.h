// Where rendered frames go: numbered PNGs in a folder or by a pattern, one PNG holding the last
// frame, or a video. The contact sheet is separate, since it can go with any of these. What an
// output replaces goes only once the new output is complete: a video is written under a
// temporary name, and frames that replace an earlier render's wait in a hidden folder beside it.
#pragma once

#include <memory>
#include <string>

#include "Arguments.h"
#include "AudioTrack.h"
#include "Picture.h"

namespace ffhost {

class OutputSink {
public:
    // An output never finished leaves no file of its own behind (but whole frames written where
    // no earlier frames were replaced) and what it would have replaced as it was.
    virtual ~OutputSink() = default;

    virtual bool Write(int index, const host::Picture& frame, std::string* error) = 0;

    // Completes the output after `frames` frames (the single PNG is written here, the video is
    // closed) and puts it in place of what it replaces. With no frame written, leaves no file
    // behind and replaces nothing.
    virtual bool Finish(int frames, std::string* error) = 0;

    // "90 frames in ffhost-frames/ (frame_00000.png to frame_00089.png)", for the summary.
    virtual std::string Summary(int frames) const = 0;

    // What is left once the render failed before Finish: "7 frames written whole stay: ..." or
    // "'out.mp4' was not written".
    virtual std::string AfterFailure() const = 0;

    // True when the render failed writing a frame (a full disk) and the frames written whole
    // before stay on disk, folder and all; a render that failed otherwise leaves no folder it made.
    virtual bool FramesStay() const { return false; }
};

// What every output is written with; encoding and sound matter to video alone.
struct OutputSettings {
    FrameSize size;
    double fps = 0.0;
    Background background;
    VideoEncoding encoding;
    AudioSource audio;
};

// Prepares the output location (the output's own folder is created, naming it in
// `createdFolder`; files are tried) and starts the encoder for video. False, with the reason,
// when the output cannot be written.
std::unique_ptr<OutputSink> OpenOutput(const OutputSpec& output, const OutputSettings& settings,
                                       std::string* createdFolder, std::string* error);

}  // namespace ffhost
