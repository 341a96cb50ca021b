// A GL context, the built library and one instance of it driven like a host, with the GL state
// contract checked around every GL call; plus a keyed test figure to feed it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "GLContext.h"
#include "PluginFixture.h"
#include "PluginInstance.h"

namespace orv::test {

// An opaque ellipse with a horizontal brightness ramp, over transparent black.
inline host::Picture KeyedFigure(std::uint32_t width, std::uint32_t height, float shiftX = 0.0f) {
    // Transparent black to begin; only pixels inside the ellipse are written.
    host::Picture picture = host::Picture::Blank(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Centred coordinates at pixel centres, in units of the frame size; shiftX moves the
            // ellipse right.
            const float u = (x + 0.5f) / width - 0.5f - shiftX;
            const float v = (y + 0.5f) / height - 0.5f;
            // Semi-axes √0.04 = 0.2 of the width and √0.12 ≈ 0.35 of the height.
            if ((u * u) / 0.04f + (v * v) / 0.12f > 1.0f) continue;
            std::uint8_t* p = picture.Pixel(x, y);
            // u runs from −0.2 to 0.2 inside the ellipse: 60 at the left edge, 155 at the centre,
            // 250 at the right, always within a byte.
            const auto level = static_cast<std::uint8_t>(60 + 190 * (u + 0.2f) / 0.4f);
            p[0] = level;
            // Green and blue follow the level: at 155, G is 124 and B is 255 − 77 = 178.
            p[1] = static_cast<std::uint8_t>(level * 0.8f);
            p[2] = static_cast<std::uint8_t>(255 - level / 2);
            p[3] = 255;
        }
    }
    return picture;
}

inline bool InsideFigure(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                         float margin) {
    const float u = (x + 0.5f) / width - 0.5f;
    const float v = (y + 0.5f) / height - 0.5f;
    // Always centred, whatever shift the figure had; a positive margin shrinks the region, a
    // negative one grows it, so 0.3 keeps √0.7 ≈ 0.84 of each semi-axis.
    return (u * u) / 0.04f + (v * v) / 0.12f < 1.0f - margin;
}

class FlowInstanceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Read once per process by the plug-in: renders here repeat frame for frame.
        setenv("FX_DEMO_CLOCK", "1", 1);
        std::string error;
        // Created once per suite, held as a raw pointer until TearDownTestSuite deletes it; a
        // failed ASSERT here ends only SetUpTestSuite.
        context_ = host::GLContext::Create(&error).release();
        ASSERT_NE(context_, nullptr) << error;
        plugin_ = LoadOrvPlugin();
    }
    static void TearDownTestSuite() {
        // The plug-in is dropped before the context is deleted.
        plugin_.reset();
        delete context_;
        context_ = nullptr;
    }

    std::unique_ptr<host::PluginInstance> MakeInstance(std::uint32_t width = 320, std::uint32_t height = 180,
                                                       bool clearBeforeFrame = true) {
        host::InstanceSettings settings;
        settings.width = width;
        settings.height = height;
        settings.clearBeforeFrame = clearBeforeFrame;
        // The GL state contract is checked for each instance, and Release requires an empty
        // violation list.
        settings.checkGLContract = true;
        std::string error;
        auto instance = host::PluginInstance::Create(plugin_, context_, settings, &error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    // Host times restart at 1/fps in each call, so fresh instances rendered separately get the
    // same stamps; only the last output is read.
    static host::Picture Render(host::PluginInstance& instance, const host::Picture& input, int frames,
                                double fps = 60.0) {
        std::string error;
        for (int i = 0; i < frames; ++i) {
            host::FrameTiming timing;
            timing.hostTime = (i + 1) / fps;
            EXPECT_TRUE(instance.ProcessFrame(input, timing, &error)) << error;
        }
        host::Picture output;
        EXPECT_TRUE(instance.ReadOutput(&output, &error)) << error;
        return output;
    }

    static void Release(std::unique_ptr<host::PluginInstance>& instance) {
        std::string error;
        EXPECT_TRUE(instance->Release(&error)) << error;
        // The streamed front() is evaluated only when the expectation fails, that is, when the
        // list is not empty.
        EXPECT_TRUE(instance->ContractViolations().empty()) << instance->ContractViolations().front();
        instance.reset();
    }

    static host::GLContext* context_;
    static std::shared_ptr<host::LoadedPlugin> plugin_;
};

}  // namespace orv::test
