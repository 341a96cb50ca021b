#include "OutputSink.h"

#include <filesystem>

#include "FrameFiles.h"
#include "PngFile.h"
#include "VideoWriter.h"

namespace ffhost {
namespace {

std::string BaseName(const std::string& path) { return std::filesystem::u8path(path).filename().u8string(); }

class FolderSink : public OutputSink {
public:
    explicit FolderSink(std::string folder) : folder_(std::move(folder)) {}

    bool Write(int index, const host::Picture& frame, std::string* error) override {
        return host::SavePng(FolderFramePath(folder_, index), frame, error);
    }
    bool Finish(int, std::string*) override { return true; }
    std::string Summary(int frames) const override {
        return std::to_string(frames) + " frames in " + folder_ + " (" +
               BaseName(FolderFramePath(folder_, 0)) + " to " +
               BaseName(FolderFramePath(folder_, frames - 1)) + ")";
    }

private:
    std::string folder_;
};

class PatternSink : public OutputSink {
public:
    explicit PatternSink(std::string pattern) : pattern_(std::move(pattern)) {}

    bool Write(int index, const host::Picture& frame, std::string* error) override {
        return host::SavePng(PatternFramePath(pattern_, index), frame, error);
    }
    bool Finish(int, std::string*) override { return true; }
    std::string Summary(int frames) const override {
        return std::to_string(frames) + " frames, " + PatternFramePath(pattern_, 0) + " to " +
               PatternFramePath(pattern_, frames - 1);
    }

private:
    std::string pattern_;
};

// Keeps only the newest frame: effects that smooth over time look settled by the last one.
class LastFrameSink : public OutputSink {
public:
    explicit LastFrameSink(std::string path) : path_(std::move(path)) {}

    bool Write(int, const host::Picture& frame, std::string*) override {
        last_.width = frame.width;
        last_.height = frame.height;
        last_.rgba = frame.rgba;
        return true;
    }
    bool Finish(int frames, std::string* error) override {
        return frames == 0 || host::SavePng(path_, last_, error);
    }
    std::string Summary(int frames) const override {
        return path_ + " (the last of " + std::to_string(frames) + (frames == 1 ? " frame)" : " frames)");
    }

private:
    std::string path_;
    host::Picture last_;
};

class VideoSink : public OutputSink {
public:
    explicit VideoSink(std::string path) : path_(std::move(path)) {}

    bool Open(const OutputSettings& settings, std::string* error) {
        VideoJob job{path_, settings.size, settings.fps, false, settings.encoding, {}};
        if (settings.encoding.audio) job.audio = settings.audio;
        return writer_.Open(std::move(job), settings.background, error);
    }
    bool Write(int, const host::Picture& frame, std::string* error) override {
        return writer_.Write(frame, error);
    }
    bool Finish(int frames, std::string* error) override {
        if (frames > 0) return writer_.Close(error);
        // A video without a frame is an unplayable stub: none is better.
        writer_.Abandon();
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::u8path(path_), ignored);
        return true;
    }
    std::string Summary(int frames) const override {
        const VideoJob& job = writer_.Job();
        const FrameSize encoded = EncodedVideoSize(job);
        std::string text = path_ + " (" + std::to_string(frames) + (frames == 1 ? " frame" : " frames");
        if (encoded.width != job.size.width || encoded.height != job.size.height) {
            text += ", " + std::to_string(encoded.width) + "x" + std::to_string(encoded.height) +
                    ": padded to even sides for the codec";
        }
        if (job.alpha) text += ", with alpha";
        if (!job.audio.path.empty()) text += ", " + DescribeAudio(path_, job.audio.codec);
        return text + ")";
    }

private:
    std::string path_;
    VideoWriter writer_;
};

}  // namespace

std::unique_ptr<OutputSink> OpenOutput(const OutputSpec& output, const OutputSettings& settings,
                                       std::string* createdFolder, std::string* error) {
    switch (output.kind) {
        case OutputKind::PngFolder:
            if (!PrepareOutputFolder(output.path, createdFolder, error)) return nullptr;
            return std::make_unique<FolderSink>(output.path);
        case OutputKind::PngPattern:
            if (!PrepareOutputFile(PatternFramePath(output.path, 0), createdFolder, error)) return nullptr;
            return std::make_unique<PatternSink>(output.path);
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
