/*
 * Opens the render's input as one of five InputSource kinds: the demo scene, a still picture, a
 * PNG sequence, a video file or a camera. OpenInput checks the file or probes the stream before
 * building a source, so opening fails early. Callers then call Start with the render size and call
 * Read with a frame index and time. Retime affects a video only before Start, because Start hands
 * the rate to the reader. DescribeInput turns an opened source into the one-line summary.
 */
#include "InputSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "CameraInput.h"
#include "DemoScene.h"
#include "FrameFiles.h"
#include "LiveReader.h"
#include "NumberText.h"
#include "PictureScaler.h"
#include "PngFile.h"
#include "VideoReader.h"

namespace ffhost {
namespace {

// True when any alpha byte (every fourth byte, starting at offset 3) is below 255.
bool AnyTransparency(const host::Picture& picture) {
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
        if (picture.rgba[i] != 255) return true;
    }
    return false;
}

class DemoSource : public InputSource {
public:
    // -1 is the length reported by the sources without a frame count: the demo, a still and a
    // camera.
    int Length() const override { return -1; }
    FrameSize NativeSize() const override { return {kDemoWidth, kDemoHeight}; }
    bool HasAlpha() const override { return true; }

    bool Start(FrameSize size, std::string* error) override {
        scene_ = std::make_unique<DemoScene>(static_cast<int>(size.width), static_cast<int>(size.height));
        // A scene of zero width means it could not be built at this size.
        if (scene_->Width() > 0) return true;
        *error =
            "the demo cannot be drawn at " + std::to_string(size.width) + " x " + std::to_string(size.height);
        return false;
    }

    bool Read(int, double seconds, host::Picture* picture, std::string* error) override {
        // Draws by time and ignores the index; Draw receives only the buffer pointer, so the
        // picture must already have the size given to Start.
        if (scene_->Draw(seconds, picture->rgba.data())) return true;
        *error = "the demo cannot be drawn at " + std::to_string(seconds) + " s";
        return false;
    }

private:
    std::unique_ptr<DemoScene> scene_;
};

class StillSource : public InputSource {
public:
    // original_ is declared before hasAlpha_, so the check sees the moved-in picture; reordering
    // the members would break this.
    explicit StillSource(host::Picture picture)
        : original_(std::move(picture)), hasAlpha_(AnyTransparency(original_)) {}

    int Length() const override { return -1; }
    FrameSize NativeSize() const override { return {original_.width, original_.height}; }
    bool HasAlpha() const override { return hasAlpha_; }

    // Scales once here, so each Read only copies the scaled pixels.
    bool Start(FrameSize size, std::string*) override {
        scaled_ = host::Picture::Blank(size.width, size.height);
        return ScalePicture(original_, &scaled_);
    }

    bool Read(int, double, host::Picture* picture, std::string*) override {
        picture->rgba = scaled_.rgba;
        return true;
    }

private:
    host::Picture original_;
    bool hasAlpha_;
    host::Picture scaled_;
};

class SequenceSource : public InputSource {
public:
    // Members are initialised in declaration order, so size_ and hasAlpha_ come from the first
    // file after it has been moved into loaded_; the whole sequence is described by that file.
    SequenceSource(std::vector<std::string> files, host::Picture first)
        : files_(std::move(files)),
          loaded_(std::move(first)),
          size_{loaded_.width, loaded_.height},
          hasAlpha_(AnyTransparency(loaded_)) {}

    int Length() const override { return static_cast<int>(files_.size()); }
    FrameSize NativeSize() const override { return size_; }
    bool HasAlpha() const override { return hasAlpha_; }

    // There is nothing to prepare: each Read scales the loaded file to the size of the target
    // picture.
    bool Start(FrameSize, std::string*) override { return true; }

    bool Read(int index, double, host::Picture* picture, std::string* error) override {
        if (index < 0 || index >= Length()) return false;
        // The first file was read when the sequence was opened, to learn its size.
        if (index > 0 && !host::LoadPicture(files_[index], &loaded_, error)) return false;
        if (ScalePicture(loaded_, picture)) return true;
        *error = "cannot scale '" + files_[index] + "' to the render size";
        return false;
    }

private:
    std::vector<std::string> files_;
    host::Picture loaded_;
    FrameSize size_;
    bool hasAlpha_;
};

class VideoSource : public InputSource {
public:
    VideoSource(std::string path, VideoInfo info, ClipPart part)
        : path_(std::move(path)), info_(info), part_(part) {}

    // The clip's own frames in the part read, at the render's rate.
    int Length() const override {
        // Without a known frame count or rate, the probed count is returned unchanged. Otherwise
        // the part's own frames are rescaled to the render rate: 60 frames of a 30 fps clip
        // rendered at 25 fps give lround(60 × 25 / 30) = 50, and never fewer than 1.
        if (info_.frames <= 0 || info_.fps <= 0.0) return info_.frames;
        const FrameSpan span = FramesOfPart(info_, part_);
        const int own = std::max(1, span.end - span.first);
        if (fps_ <= 0.0) return own;
        return std::max(1, static_cast<int>(std::lround(own * fps_ / info_.fps)));
    }
    FrameSize NativeSize() const override { return {info_.width, info_.height}; }
    double NativeFps() const override { return info_.fps; }
    bool HasAlpha() const override { return info_.hasAlpha; }
    void Retime(double fps) override { fps_ = fps; }
    int Rotation() const override { return info_.rotation; }
    std::string AudioCodec() const override { return info_.audioCodec; }

    // Clears the kept frame and reopens the reader, which is also how Read goes back to an earlier
    // frame.
    bool Start(FrameSize size, std::string* error) override {
        last_ = host::Picture::Blank(size.width, size.height);
        lastIndex_ = -1;
        return reader_.Open(path_, info_, part_, size.width, size.height, fps_, error);
    }

    std::string DecoderNote() const override {
        const std::string said = reader_.Complaints();
        return said.empty() ? said : "ffmpeg printed " + said + " (decoding '" + path_ + "')";
    }

    // Takes sample frames in a separate call that leaves the reader's position alone. Failures are
    // dropped, so the result can hold fewer than `count` frames or none.
    std::vector<host::Picture> FramesAcross(int count, FrameSize size) override {
        std::vector<host::Picture> frames;
        std::string ignored;
        ReadFramesAcross(path_, info_, part_, count, size.width, size.height, &frames, &ignored);
        return frames;
    }

    // The decoder only goes forwards: a frame asked again (a paused window) is the one kept, an
    // earlier one decodes the clip again from its start, a later one skips what lies between.
    bool Read(int index, double, host::Picture* picture, std::string* error) override {
        if (index < lastIndex_) {
            if (!Start({last_.width, last_.height}, error)) return false;
        }
        // Decodes one frame per step until lastIndex_ reaches index: from frame 3, a request for 6
        // decodes three frames, and a request for 3 decodes none.
        for (; lastIndex_ < index; ++lastIndex_) {
            if (reader_.Read(&last_)) continue;
            *error = reader_.Failure();
            return false;
        }
        picture->rgba.assign(last_.rgba.begin(), last_.rgba.end());
        return true;
    }

private:
    std::string path_;
    VideoInfo info_;
    ClipPart part_;
    double fps_ = 0.0;  // the render's rate; 0 for the clip's own
    VideoReader reader_;
    host::Picture last_;  // frame `lastIndex_`, as decoded
    int lastIndex_ = -1;
};

// A camera delivers its newest picture at each frame and never ends; a frame drawn faster than
// the camera sends them waits for the next one.
class CameraSource : public InputSource {
public:
    CameraSource(std::string device, VideoInfo info) : device_(std::move(device)), info_(info) {}

    int Length() const override { return -1; }
    FrameSize NativeSize() const override { return {info_.width, info_.height}; }
    double NativeFps() const override { return info_.fps; }
    bool HasAlpha() const override { return false; }

    bool Start(FrameSize size, std::string* error) override {
        return reader_.Open(CameraInputArguments(device_), size.width, size.height, error);
    }

    bool Read(int, double, host::Picture* picture, std::string* error) override {
        // Waits up to kPatienceSeconds for a picture and puts the device name in front of the
        // reader's error.
        if (reader_.Read(picture, kPatienceSeconds, error)) return true;
        *error = "camera " + device_ + ": " + *error;
        return false;
    }

private:
    // Long enough for a camera to open and settle its exposure.
    static constexpr double kPatienceSeconds = 10.0;

    std::string device_;
    VideoInfo info_;
    LiveReader reader_;
};

// A start at or past the clip's end leaves nothing to read.
bool CheckClipPart(const std::string& path, const VideoInfo& info, const ClipPart& part, std::string* error) {
    // A clip of unknown or zero duration passes unchecked. For a 10 s clip, -ss 9.9 is accepted
    // and -ss 10 is refused.
    const double seconds = ClipSeconds(info);
    if (seconds <= 0.0 || part.start < seconds) return true;
    *error = "-ss " + FormatNumber(part.start) + " starts at or after the end of '" + path +
             "', which lasts " + FormatNumber(seconds) + " s";
    return false;
}

bool InputFileExists(const std::string& path, std::string* error) {
    // The error_code overload reports failure instead of throwing. Directories and missing paths
    // are both refused, and the path is read as UTF-8.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::u8path(path), ignored)) return true;
    *error = "input file '" + path + "' does not exist";
    return false;
}

}  // namespace

// File-based kinds are checked and read or probed here, so missing or unreadable inputs fail at
// open rather than at the first frame. A sequence loads its first file at once; a successful
// listing must yield at least one file.
std::unique_ptr<InputSource> OpenInput(const InputSpec& input, std::string* error, const ClipPart& part) {
    switch (input.kind) {
        case InputKind::Demo: return std::make_unique<DemoSource>();
        case InputKind::Still: {
            if (!InputFileExists(input.path, error)) return nullptr;
            host::Picture picture;
            if (!host::LoadPicture(input.path, &picture, error)) return nullptr;
            return std::make_unique<StillSource>(std::move(picture));
        }
        case InputKind::PngFolder:
        case InputKind::PngPattern: {
            std::vector<std::string> files;
            host::Picture first;
            if (!ListInputFrames(input, &files, error) || !host::LoadPicture(files[0], &first, error))
                return nullptr;
            return std::make_unique<SequenceSource>(std::move(files), std::move(first));
        }
        case InputKind::Video: {
            if (!InputFileExists(input.path, error)) return nullptr;
            VideoInfo info;
            if (!ProbeVideo(input.path, &info, error) || !CheckClipPart(input.path, info, part, error))
                return nullptr;
            return std::make_unique<VideoSource>(input.path, info, part);
        }
        case InputKind::Camera: {
            VideoInfo info;
            if (!ProbeCamera(input.path, &info, error)) return nullptr;
            return std::make_unique<CameraSource>(input.path, info);
        }
    }
    *error = "unknown input kind";
    // Reached only for an InputKind value outside the cases above.
    return nullptr;
}

// An absent second input opens whatever a default-constructed InputSpec names, using OpenInput's
// default clip part.
std::unique_ptr<InputSource> OpenSecondInput(const std::optional<InputSpec>& input, std::string* error) {
    return OpenInput(input.value_or(InputSpec{}), error);
}

// Adds each piece only when it is known, so a video can read "clip.mp4: 1920x1080, 240 frames from
// 2 s, 30 fps, opaque".
std::string DescribeInput(const InputSpec& source, const InputSource& input, const ClipPart& part) {
    const FrameSize size = input.NativeSize();
    const std::string name = source.kind == InputKind::Demo     ? std::string("demo")
                             : source.kind == InputKind::Camera ? "camera " + source.path
                                                                : source.path;
    std::string text = name + ": " + std::to_string(size.width) + "x" + std::to_string(size.height);
    if (input.Rotation() != 0)
        text += " upright (stored turned by " + std::to_string(input.Rotation()) + "°)";
    if (input.Length() > 0) text += ", " + std::to_string(input.Length()) + " frames";
    if (part.start > 0.0) text += " from " + FormatNumber(part.start) + " s";
    if (part.length) text += " (-t " + FormatNumber(*part.length) + " s)";
    if (input.NativeFps() > 0.0) text += ", " + FormatNumber(input.NativeFps()) + " fps";
    if (!input.AudioCodec().empty()) text += ", with sound";
    return text + (input.HasAlpha() ? ", has alpha" : ", opaque");
}

}  // namespace ffhost
