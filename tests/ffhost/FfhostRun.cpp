/*
 * Helpers shared by the process tests. RunFfhost puts the built ffhost program in front of the
 * arguments and runs it as a child through RunProgram, which gathers its output and exit code.
 * Other helpers give build-time fixture and plug-in paths, load PNGs and read raw file bytes.
 * ScratchFolder gives each test its own empty temporary folder, and VideoToolsFolder also skips
 * the test when ffmpeg or ffprobe is missing.
 */
#include "FfhostRun.h"

#include <fstream>
#include <iterator>

#include "PngFile.h"
#include "System.h"

namespace ffhost {

RunResult RunFfhost(const std::vector<std::string>& args, bool withErrors) {
    std::vector<std::string> argv = {FFHOST_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, withErrors);
}

RunResult RunProgram(const std::vector<std::string>& argv, bool withErrors) {
    RunResult result;
    std::string error;
    const auto direction =
        withErrors ? ChildProcess::Direction::FromChildWithErrors : ChildProcess::Direction::FromChild;
    auto child = ChildProcess::Start(argv, direction, &error);
    if (!child) {
        // If the child cannot start, the start error becomes the output.
        result.output = error;
        return result;
    }
    char chunk[4096];
    // The output is read until Read returns 0 before Finish is called; waiting first could stall a
    // child that fills its output pipe.
    for (std::size_t got; (got = child->Read(chunk, sizeof chunk)) > 0;) result.output.append(chunk, got);
    result.exitCode = child->Finish();
    return result;
}

std::string KindFixture(const std::string& kind) {
    std::string path = FFHOST_KIND_FIXTURE_PATTERN;
    // Replaces the first "@" in the pattern with the kind. The pattern must contain "@", or
    // replace is called at npos and throws std::out_of_range.
    path.replace(path.find('@'), 1, kind);
    return path;
}

std::string PluginPath() { return ORV_PLUGIN_PATH; }

host::Picture ReadPng(const std::filesystem::path& path) {
    host::Picture picture;
    std::string error;
    EXPECT_TRUE(host::LoadPicture(path.string(), &picture, &error)) << error;
    return picture;
}

std::vector<char> FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int PngColourType(const std::filesystem::path& path) {
    const std::vector<char> bytes = FileBytes(path);
    // In a PNG, byte 25 is the IHDR colour type: after the 8-byte signature come chunk length 4,
    // type 4, width 4, height 4 and bit depth 1. Files of 25 bytes or fewer give −1.
    return bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
}

void ScratchFolder::SetUp() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("ffhost_") + test->test_suite_name() + "_" + test->name();
    // Characters that are not letters or digits become underscores, so the suite and test names
    // make one folder name.
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    root_ = std::filesystem::temp_directory_path() / name;
    // Anything left from an earlier run of the same test is removed first.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
}

void ScratchFolder::TearDown() {
    // The folder is kept after a failure so its files can be inspected.
    if (!HasFailure()) std::filesystem::remove_all(root_);
}

void VideoToolsFolder::SetUp() {
    ScratchFolder::SetUp();
    if (FindProgram("ffmpeg").empty() || FindProgram("ffprobe").empty()) {
        // GTEST_SKIP in SetUp skips the test body, after the scratch folder has been made.
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed (scripts/bootstrap.sh --render installs them)";
    }
}

}  // namespace ffhost
