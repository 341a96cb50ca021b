// The same demo render, frame for frame, from the Windows ffhost.exe with the DLL under Wine and
// from the Linux ffhost with the shared library: both run Mesa's llvmpipe, so the pictures agree
// up to the rounding of the CPU-side maths of two C runtimes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PngFile.h"

namespace {

namespace fs = std::filesystem;

// 8-bit steps a channel may differ by, and how many channels may differ at all.
constexpr int kMaxChannelDifference = 4;
constexpr double kMaxDifferingShare = 0.002;

std::vector<fs::path> PngFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Name(const fs::path& path) { return path.filename().string(); }

TEST(FramesMatchLinux, SameFramesWithinTolerance) {
    const auto windowsFrames = PngFiles(ORV_WINDOWS_FRAMES);
    const auto linuxFrames = PngFiles(ORV_LINUX_FRAMES);
    ASSERT_FALSE(linuxFrames.empty()) << "no Linux reference frames in " << ORV_LINUX_FRAMES;
    ASSERT_EQ(windowsFrames.size(), linuxFrames.size());

    std::size_t visiblePixels = 0;
    for (std::size_t f = 0; f < windowsFrames.size(); ++f) {
        ASSERT_EQ(Name(windowsFrames[f]), Name(linuxFrames[f]));
        host::Picture fromWindows;
        host::Picture fromLinux;
        std::string error;
        ASSERT_TRUE(host::LoadPicture(windowsFrames[f].string(), &fromWindows, &error)) << error;
        ASSERT_TRUE(host::LoadPicture(linuxFrames[f].string(), &fromLinux, &error)) << error;
        ASSERT_EQ(fromWindows.width, fromLinux.width);
        ASSERT_EQ(fromWindows.height, fromLinux.height);

        int largest = 0;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < fromWindows.rgba.size(); ++i) {
            const int difference = std::abs(int(fromWindows.rgba[i]) - int(fromLinux.rgba[i]));
            largest = std::max(largest, difference);
            differing += difference > 0;
            if (i % 4 == 3) visiblePixels += fromLinux.rgba[i] > 0;
        }
        EXPECT_LE(largest, kMaxChannelDifference) << Name(windowsFrames[f]);
        EXPECT_LE(double(differing) / fromWindows.rgba.size(), kMaxDifferingShare) << Name(windowsFrames[f]);
    }
    EXPECT_GT(visiblePixels, 0u) << "both renders are empty: nothing was compared";
}

}  // namespace
