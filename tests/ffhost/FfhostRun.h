// Running the built ffhost command as a user would, and a scratch folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Picture.h"

namespace ffhost {

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output, and standard error interleaved unless left out
};

// With `withErrors` false, ffhost's standard error goes to the test's own.
RunResult RunFfhost(const std::vector<std::string>& args, bool withErrors = true);

// Any program, looked up on the PATH (`argv[0]`), run to its end.
RunResult RunProgram(const std::vector<std::string>& argv, bool withErrors = true);

// The plug-in the end-to-end tests drive.
std::string PluginPath();

// One of the host library's small plug-ins of other kinds ("mixer", "source", ...).
std::string KindFixture(const std::string& kind);

// A picture read back from a PNG written by ffhost; fails the test when it cannot be read.
host::Picture ReadPng(const std::filesystem::path& path);

// The colour type byte of a PNG's header: 6 for RGBA, 2 for RGB.
int PngColourType(const std::filesystem::path& path);

std::vector<char> FileBytes(const std::filesystem::path& path);

class ScratchFolder : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path Path(const std::string& name) const { return root_ / name; }
    std::string Str(const std::string& name) const { return Path(name).string(); }

private:
    std::filesystem::path root_;
};

// A scratch folder for tests that make or read video: skipped where ffmpeg and ffprobe are missing.
class VideoToolsFolder : public ScratchFolder {
protected:
    void SetUp() override;
};

}  // namespace ffhost
