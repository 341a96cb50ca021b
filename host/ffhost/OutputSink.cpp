/*
 * Builds the sinks a render writes through: numbered PNG frames, one PNG of the last frame, or a
 * video encoded by VideoWriter. OpenOutput prepares the folder or file, picks the sink by output
 * kind and opens it. The caller then calls Write for each frame and Finish with the count, and may
 * ask Summary for the report, or AfterFailure and FramesStay once something failed. The frame and
 * video sinks write aside first and move their results into place only in Finish; their
 * destructors remove whatever is left aside.
 */
#include "OutputSink.h"

#include <atomic>
#include <filesystem>

#include "FrameFiles.h"
#include "PngFile.h"
#include "VideoWriter.h"
#include "WholeFile.h"

namespace fs = std::filesystem;

namespace ffhost {
namespace {

std::string BaseName(const std::string& path) { return fs::u8path(path).filename().u8string(); }

std::string FolderOfPattern(const std::string& pattern) {
    const fs::path parent = fs::u8path(pattern).parent_path();
    // A pattern without a folder, such as "f_%04d.png", lives in the current directory.
    return (parent.empty() ? fs::path(".") : parent).u8string();
}

// Numbered PNG frames. Each frame appears whole or not at all; frames that replace an earlier
// render's are written into a hidden folder beside them and moved in by Finish, so that a render
// that fails leaves the earlier frames as they were.
class FramesSink : public OutputSink {
public:
    // `folder` is the output folder when the frames take ffhost's own names, else empty.
    FramesSink(std::string pattern, std::string folder)
        : pattern_(std::move(pattern)), folder_(std::move(folder)) {}
    ~FramesSink() override { RemoveStaging(); }

    bool Open(std::string* error) {
        // A staging folder is made only when earlier frames exist; otherwise frames are saved
        // straight to their final names.
        earlier_ = ExistingPatternFrames(pattern_);
        if (earlier_.empty()) return true;
        // A name made beside "<folder>/frames" puts the staging folder inside the frames' own
        // folder.
        const fs::path staging = fs::u8path(host::TemporaryPathBeside(FolderOfPattern(pattern_) + "/frames"));
        std::error_code failure;
        if (!fs::create_directory(staging, failure)) {
            *error = "cannot make a folder for the new frames beside the earlier ones in '" +
                     FolderOfPattern(pattern_) + "': " + failure.message();
            return false;
        }
        staging_ = staging.u8string();
        // Staged frames keep the pattern's file name, so frame n has the same name in staging as
        // in the folder.
        stagedPattern_ = (staging / fs::u8path(pattern_).filename()).u8string();
        return true;
    }

    bool Write(int index, const host::Picture& frame, std::string* error) override {
        const std::string& pattern = staging_.empty() ? pattern_ : stagedPattern_;
        if (!host::SavePng(PatternFramePath(pattern, index), frame, error)) {
            writeFailed_ = true;
            // The save error names the staged path; it is rewritten to the frame's final path, the
            // one the user gave.
            if (!staging_.empty())
                *error = Replace(*error, PatternFramePath(pattern, index), FramePath(index));
            return false;
        }
        // written_ counts only the unbroken run from frame 0: frames 0, 1, 2 make it 3, and a
        // frame out of order does not move it.
        if (index == written_) written_ = index + 1;
        return true;
    }

    bool Finish(int frames, std::string* error) override {
        // Without staging, the frames are already in place. With zero frames, the earlier frames
        // stay untouched and the destructor removes the empty staging folder.
        if (staging_.empty() || frames == 0) return true;
        moving_ = true;
        // Frames move one at a time. A failure part way leaves both renders mixed, which moving_
        // lets AfterFailure report.
        for (int index = 0; index < frames; ++index) {
            std::string reason;
            if (!host::MoveIntoPlace(PatternFramePath(stagedPattern_, index), FramePath(index), &reason)) {
                *error = "cannot move the new frame '" + FramePath(index) + "' into place: " + reason;
                return false;
            }
        }
        for (const std::string& earlier : earlier_) {
            std::error_code failure;
            // Earlier frames that no new frame replaced are deleted, so the folder holds one
            // render only. A file already gone (false without an error code) is no failure.
            if (!PatternNamesFrame(pattern_, earlier, frames) && !fs::remove(fs::u8path(earlier), failure) &&
                failure) {
                *error = "cannot remove the earlier frame '" + earlier + "': " + failure.message();
                return false;
            }
        }
        RemoveStaging();
        return true;
    }

    std::string Summary(int frames) const override {
        if (folder_.empty())
            return std::to_string(frames) + " frames, " + FramePath(0) + " to " + FramePath(frames - 1);
        return std::to_string(frames) + " frames in " + folder_ + " (" + BaseName(FramePath(0)) + " to " +
               BaseName(FramePath(frames - 1)) + ")";
    }

    std::string AfterFailure() const override {
        // Checked in this order: a part-done move is the worst state, then a staged render that
        // left the earlier frames, then frames written straight in.
        if (moving_) return "moving the new frames into place failed part way: the folder mixes both renders";
        if (!staging_.empty())
            return "the earlier " + std::to_string(earlier_.size()) +
                   " files stay as they were; no new frame was kept";
        if (written_ == 0) return "no frame was written";
        return std::to_string(written_) + (written_ == 1 ? " frame" : " frames") +
               " written whole stay: " + Summary(written_);
    }

    // Only frames written straight to their final names can stay after a write failed part way;
    // staged frames are removed.
    bool FramesStay() const override { return staging_.empty() && written_ > 0 && writeFailed_; }

private:
    std::string FramePath(int index) const { return PatternFramePath(pattern_, index); }

    static std::string Replace(std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }

    void RemoveStaging() {
        if (staging_.empty()) return;
        std::error_code ignored;
        fs::remove_all(fs::u8path(staging_), ignored);
        staging_.clear();
    }

    std::string pattern_;
    std::string folder_;
    std::vector<std::string> earlier_;
    std::string staging_;  // the hidden folder new frames wait in; empty when none replace others
    std::string stagedPattern_;
    std::atomic<int> written_{0};  // frames 0 .. written_ - 1 are whole on disk
    bool moving_ = false;          // Finish has begun replacing the earlier frames
    bool writeFailed_ = false;     // a frame could not be written (a full disk)
};

// Keeps only the newest frame: effects that smooth over time look settled by the last one.
class LastFrameSink : public OutputSink {
public:
    explicit LastFrameSink(std::string path) : path_(std::move(path)) {}

    bool Write(int, const host::Picture& frame, std::string*) override {
        last_.width = frame.width;
        last_.height = frame.height;
        // The pixels are copied every time because the caller may reuse its picture, as the
        // queue's slots are.
        last_.rgba = frame.rgba;
        return true;
    }
    bool Finish(int frames, std::string* error) override {
        // Zero frames write nothing and succeed; the PNG appears only here, never part-written
        // during the render.
        return frames == 0 || host::SavePng(path_, last_, error);
    }
    std::string Summary(int frames) const override {
        return path_ + " (the last of " + std::to_string(frames) + (frames == 1 ? " frame)" : " frames)");
    }
    std::string AfterFailure() const override { return "'" + path_ + "' was not written"; }

private:
    std::string path_;
    host::Picture last_;
};

// ffmpeg writes under a temporary name, which becomes the video's once ffmpeg has finished it:
// a video that fails, on a full disk say, is no cut file without its index.
class VideoSink : public OutputSink {
public:
    explicit VideoSink(std::string path)
        : path_(std::move(path)), temporary_(host::TemporaryPathBeside(path_)) {}
    ~VideoSink() override { Discard(); }

    bool Open(const OutputSettings& settings, std::string* error) {
        // Sound is passed on only when the encoding settings ask for it.
        VideoJob job{path_, settings.size, settings.fps, false, settings.encoding, {}};
        if (settings.encoding.audio) job.audio = settings.audio;
        return writer_.Open(std::move(job), settings.background, error, temporary_);
    }
    bool Write(int, const host::Picture& frame, std::string* error) override {
        return writer_.Write(frame, error);
    }
    bool Finish(int frames, std::string* error) override {
        // A video without a frame is an unplayable stub: none is better.
        if (frames == 0) {
            Discard();
            return true;
        }
        // Closing lets ffmpeg finish the file before it is moved; on failure the temporary file is
        // removed.
        if (!writer_.Close(error)) {
            Discard();
            return false;
        }
        std::string reason;
        if (host::MoveIntoPlace(temporary_, path_, &reason)) {
            // Clearing the name keeps Discard, run by the destructor, from removing anything once
            // the video has moved.
            temporary_.clear();
            return true;
        }
        Discard();
        *error = "cannot write '" + path_ + "': " + reason;
        return false;
    }
    std::string Summary(int frames) const override {
        const VideoJob& job = writer_.Job();
        const FrameSize encoded = EncodedVideoSize(job);
        std::string text = path_ + " (" + std::to_string(frames) + (frames == 1 ? " frame" : " frames");
        // The encoded size differs from the render size only when the codec needed even sides.
        if (encoded.width != job.size.width || encoded.height != job.size.height) {
            text += ", " + std::to_string(encoded.width) + "x" + std::to_string(encoded.height) +
                    ": padded to even sides for the codec";
        }
        if (job.alpha) text += ", with alpha";
        if (!job.audio.path.empty()) text += ", " + DescribeAudio(path_, job.audio.codec);
        return text + ")";
    }
    std::string AfterFailure() const override { return "'" + path_ + "' was not written"; }

private:
    void Discard() {
        // Abandon runs on every Discard, including after a successful Close.
        writer_.Abandon();
        if (temporary_.empty()) return;
        std::error_code ignored;
        fs::remove(fs::u8path(temporary_), ignored);
    }

    std::string path_;
    std::string temporary_;  // where ffmpeg writes until the video is complete
    VideoWriter writer_;
};

}  // namespace

std::unique_ptr<OutputSink> OpenOutput(const OutputSpec& output, const OutputSettings& settings,
                                       std::string* createdFolder, std::string* error) {
    switch (output.kind) {
        case OutputKind::PngFolder: {
            // Folder frames take ffhost's own names in that folder, and the folder is passed on so
            // that Summary names it.
            if (!PrepareOutputFolder(output.path, createdFolder, error)) return nullptr;
            auto sink = std::make_unique<FramesSink>(FolderFramePattern(output.path), output.path);
            if (!sink->Open(error)) return nullptr;
            return sink;
        }
        case OutputKind::PngPattern: {
            // A pattern names no single file, so the place is prepared through the path of frame
            // 0.
            if (!PrepareOutputFile(PatternFramePath(output.path, 0), createdFolder, error)) return nullptr;
            auto sink = std::make_unique<FramesSink>(output.path, std::string());
            if (!sink->Open(error)) return nullptr;
            return sink;
        }
        case OutputKind::PngFile:
            if (!PrepareOutputFile(output.path, createdFolder, error)) return nullptr;
            return std::make_unique<LastFrameSink>(output.path);
        case OutputKind::Video: {
            if (!PrepareOutputFile(output.path, createdFolder, error)) return nullptr;
            auto sink = std::make_unique<VideoSink>(output.path);
            if (!sink->Open(settings, error)) return nullptr;
            return sink;
        }
    }
    *error = "unknown output kind";
    return nullptr;
}

}  // namespace ffhost
