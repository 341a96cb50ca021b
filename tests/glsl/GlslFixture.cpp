/*
 * Holds the GL harness that all tests of a suite share: it is made in SetUpTestSuite and dropped
 * in TearDownTestSuite, and SetUp fails each test when it could not be made. BuildMain wraps
 * effect code in the plug-in's main program and compiles it with the effect vertex shader. Draw
 * sets uniforms and samplers, renders and reads the floats back. ExpectProbes generates an effect
 * that computes one expression per pixel of a row and compares each pixel.
 */
#include "GlslFixture.h"

#include <algorithm>

namespace orvtest {

std::unique_ptr<testgl::GLHarness> GlslTest::harness_;
std::string GlslTest::harnessError_;

void GlslTest::SetUpTestSuite() {
    // Made only once per suite; on failure harness_ stays null and the reason stays in
    // harnessError_, which every SetUp reports.
    if (!harness_) harness_ = testgl::GLHarness::Create(&harnessError_);
}

void GlslTest::TearDownTestSuite() { harness_.reset(); }

void GlslTest::SetUp() { ASSERT_TRUE(harness_) << "no GL context: " << harnessError_; }

GLuint GlslTest::BuildMain(const std::string& effectSource, const orv::fx::AssemblySwitches& switches) {
    return BuildFragment(MainProgram(effectSource, switches));
}

GLuint GlslTest::BuildFragment(const std::string& fragmentText) {
    const GLuint program = harness_->BuildProgram(kEffectVertex, fragmentText);
    EXPECT_NE(program, 0u) << harness_->LastError();
    return program;
}

testgl::FloatImage GlslTest::Draw(GLuint program, int width, int height,
                                  std::vector<testgl::Uniform> uniforms,
                                  std::vector<testgl::Sampler> samplers) {
    uniforms.push_back({"maxUV", {1.0f, 1.0f}});
    const std::vector<std::string> active = harness_->ActiveUniforms(program);
    auto unusedAmbient = [&](const std::string& name) {
        // binary_search relies on ActiveUniforms returning sorted names; only ambient names the
        // program does not use are dropped, so any other unused name still reaches the harness and
        // fails the draw.
        return ambient_.count(name) && !std::binary_search(active.begin(), active.end(), name);
    };
    uniforms.erase(std::remove_if(uniforms.begin(), uniforms.end(),
                                  [&](const testgl::Uniform& u) { return unusedAmbient(u.name); }),
                   uniforms.end());
    samplers.erase(std::remove_if(samplers.begin(), samplers.end(),
                                  [&](const testgl::Sampler& s) { return unusedAmbient(s.name); }),
                   samplers.end());

    const testgl::Texture target = harness_->Draw(program, width, height, uniforms, samplers);
    EXPECT_TRUE(target) << harness_->LastError();
    if (!target) return {};
    return harness_->Read(target);
}

void GlslTest::ExpectProbes(const std::vector<Probe>& probes, const std::string& preamble,
                            const std::vector<testgl::Uniform>& uniforms,
                            const std::vector<testgl::Sampler>& samplers) {
    std::string effect =
        preamble + "\nvoid main()\n{\n    int k = int(gl_FragCoord.x);\n    vec4 r = vec4(0.0);\n";
    for (size_t i = 0; i < probes.size(); ++i)
        effect += "    if (k == " + std::to_string(i) + ") r = vec4(" + probes[i].expression + ");\n";
    effect += "    fragColor = r;\n}\n";

    const GLuint program = BuildMain(effect);
    if (!program) return;
    // The row is one pixel per probe and one pixel high.
    const testgl::FloatImage image = Draw(program, static_cast<int>(probes.size()), 1, uniforms, samplers);
    // An empty image means the draw failed, and Draw has already recorded that failure.
    if (image.rgba.empty()) return;
    for (size_t i = 0; i < probes.size(); ++i) {
        const Vec4 got = PixelAt(image, static_cast<int>(i), 0);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], probes[i].expected[c], probes[i].tolerance)
                << probes[i].expression << " component " << c;
    }
}

Vec4 PixelAt(const testgl::FloatImage& image, int x, int y) {
    return {image.at(x, y, 0), image.at(x, y, 1), image.at(x, y, 2), image.at(x, y, 3)};
}

}  // namespace orvtest
