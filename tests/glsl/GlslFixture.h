// Runs effect code on llvmpipe: builds the program the plug-in would build around it, draws it
// over a small RGBA32F target and reads the floats back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EffectPrograms.h"
#include "GLHarness.h"

namespace orvtest {

using Vec4 = std::array<float, 4>;

// One GLSL vec4 expression evaluated in an effect, with the value it should give.
struct Probe {
    std::string expression;
    Vec4 expected;
    float tolerance = 1e-5f;
};

class GlslTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // 0 (and a test failure with the compile log) when the program does not build.
    GLuint BuildMain(const std::string& effectSource, const orv::fx::AssemblySwitches& switches = {});
    GLuint BuildFragment(const std::string& fragmentText);

    // Draws with maxUV = (1, 1) added. Uniforms and samplers named in `ambient_` are set only when
    // the program uses them; any other unused name fails the draw, so typos cannot pass.
    testgl::FloatImage Draw(GLuint program, int width, int height, std::vector<testgl::Uniform> uniforms = {},
                            std::vector<testgl::Sampler> samplers = {});

    // Evaluates each probe's expression in its own pixel of a row, inside an effect whose
    // declarations (uniforms, helpers) are `preamble`, and checks every component.
    void ExpectProbes(const std::vector<Probe>& probes, const std::string& preamble = "",
                      const std::vector<testgl::Uniform>& uniforms = {},
                      const std::vector<testgl::Sampler>& samplers = {});

    static testgl::GLHarness* gl() { return harness_.get(); }

    std::set<std::string> ambient_{"maxUV"};

private:
    static std::unique_ptr<testgl::GLHarness> harness_;
    static std::string harnessError_;
};

Vec4 PixelAt(const testgl::FloatImage& image, int x, int y);

}  // namespace orvtest
