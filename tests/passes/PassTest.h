// Shared fixture for the analysis pass tests: one headless context per test process, programs
// built from the embedded texts with the full-screen vertex program, and the CPU-side uniform
// formulas of the frame pipeline.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FieldShaders.h"
#include "GLHarness.h"

namespace passtest {

using Colour = std::array<float, 4>;

inline float Smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Per 1/60 s constants raised to the frame interval.
inline float StabiliserAmin(float edgeSmooth, float dt) {
    return 1.0f - std::pow(0.9f * edgeSmooth, 60.0f * dt);
}
inline float DecayPerFrame(float motionDecay, float dt) {
    return std::pow(std::clamp(motionDecay, 0.0f, 0.999f), 60.0f * dt);
}
inline float RevealThreshold(float motionSens) { return 0.14f - 0.11f * motionSens; }

class PassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness_ = testgl::GLHarness::Create(&createError_); }
    static void TearDownTestSuite() { harness_.reset(); }
    void SetUp() override { ASSERT_TRUE(harness_) << createError_; }

    static testgl::GLHarness& gl() { return *harness_; }

    static GLuint Program(std::string_view fragmentText) {
        GLuint program = harness_->BuildProgram(orv::glsl::fullscreen_vert, fragmentText);
        EXPECT_NE(program, 0u) << harness_->LastError();
        return program;
    }

    static testgl::Texture Fill(int width, int height, const Colour& c) {
        return harness_->Fill(width, height, c[0], c[1], c[2], c[3]);
    }

    static testgl::Texture FromFunction(int width, int height, const std::function<Colour(int, int)>& texel) {
        std::vector<float> rgba;
        rgba.reserve(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Colour c = texel(x, y);
                rgba.insert(rgba.end(), c.begin(), c.end());
            }
        }
        return harness_->UploadFloat(width, height, rgba);
    }

    // Draws and reads back; fails the test when the draw is refused.
    static testgl::FloatImage Run(GLuint program, int width, int height,
                                  const std::vector<testgl::Uniform>& uniforms,
                                  const std::vector<testgl::Sampler>& samplers) {
        testgl::Texture out = harness_->Draw(program, width, height, uniforms, samplers);
        EXPECT_TRUE(out) << harness_->LastError();
        return out ? harness_->Read(out) : testgl::FloatImage{};
    }

    static Colour At(const testgl::FloatImage& image, int x, int y) {
        return {image.at(x, y, 0), image.at(x, y, 1), image.at(x, y, 2), image.at(x, y, 3)};
    }

private:
    static inline std::unique_ptr<testgl::GLHarness> harness_;
    static inline std::string createError_;
};

}  // namespace passtest
