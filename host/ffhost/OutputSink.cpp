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

    bool Open(FrameSize size, double fps, Background background, std::string* error) {
        size_ = size;
        return writer_.Open(path_, size.width, size.height, fps, background, error);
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
        const FrameSize encoded = EncodedVideoSize(path_, size_.width, size_.height, writer_.KeepsAlpha());
        std::string text = path_ + " (" + std::to_string(frames) + (frames == 1 ? " frame" : " frames");
        if (encoded.width != size_.width || encoded.height != size_.height) {
            text += ", " + std::to_string(encoded.width) + "x" + std::to_string(encoded.height) +
                    ": padded to even sides for the codec";
        }
        return text + (writer_.KeepsAlpha() ? ", with alpha)" : ")");
    }

private:
    std::string path_;
    FrameSize size_;
    VideoWriter writer_;
};

}  // namespace

std::unique_ptr<OutputSink> OpenOutput(const OutputSpec& output, FrameSize size, double fps,
                                       Background background, std::string* createdFolder,
                                       std::string* error) {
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
            if (!sink->Open(size, fps, background, error)) return nullptr;
            return sink;
        }
    }
    *error = "unknown output kind";
    return nullptr;
}

}  // namespace ffhost
