// The physics pass reads the tracked signal's derivatives from a per-frame pre-pass instead of
// sampling them again at every window tap. Mathematically both give the same flow; the float
// rounding differs, because the direct form samples each tap at a position computed from the
// fragment's own interpolated uv, so neighbours see the same tap with different filter weights.
// Here the instance's physics runs next to a chain of the direct form fed with the very same mask
// fields, frame interval and warm-up, over a second of the walking demo person.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "DemoScene.h"
#include "FieldShaders.h"
#include "InProcessHost.h"
#include "PassDraw.h"
#include "PipelineState.h"
#include "ReferenceShaders.h"

namespace {

using namespace orv::test;

// A 16:9 host: the field grid is 480 x 270, as for a 1080p output.
constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 360;
constexpr int kFrames = 60;
constexpr double kFps = 60.0;
constexpr double kStartSeconds = 0.5;  // the person is walking
constexpr int kMostSteps = 1;
constexpr double kMostDifferingShare = 0.001;

// The physics pair driven by the direct form, in the instance's formats and on its screen quad.
class DirectPhysics {
public:
    bool Create(int width, int height, std::string* error) {
        if (!quad_.Initialise() || !program_.Compile(std::string(orv::glsl::fullscreen_vert),
                                                     std::string(reference_glsl::physics_direct_frag))) {
            *error = "the direct physics program or the quad cannot be made";
            return false;
        }
        for (orv::fx::PhysicsFields& fields : pair_.slots) {
            if (!orv::fx::CreateTarget(fields.physField, width, height, GL_RGBA16F) ||
                !orv::fx::CreateTarget(fields.physVTex, width, height, GL_RGBA16F) ||
                !orv::fx::CreateMultiTarget(fields.outputs, {&fields.physVTex, &fields.physField})) {
                *error = "the direct physics targets cannot be made";
                return false;
            }
            orv::fx::ClearTarget(fields.physField);
            orv::fx::ClearTarget(fields.physVTex);
        }
        return true;
    }

    void Release() {
        for (orv::fx::PhysicsFields& fields : pair_.slots) {
            orv::fx::ReleaseMultiTarget(fields.outputs);
            orv::fx::ReleaseTarget(fields.physField);
            orv::fx::ReleaseTarget(fields.physVTex);
        }
        program_.FreeGLResources();
        quad_.Release();
    }

    void Step(GLuint maskField, float dt, float warm, float inertia) {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const float texelX = 1.0f / static_cast<float>(pair_.current().physField.width);
        const float texelY = 1.0f / static_cast<float>(pair_.current().physField.height);
        orv::fx::DrawPass(quad_, pair_.other().outputs, program_,
                          {{"fieldTex", maskField},
                           {"physTex", pair_.current().physField.texture},
                           {"physVTex", pair_.current().physVTex.texture}},
                          [&](ffglex::FFGLShader& p) {
                              p.Set("fieldTexel", texelX, texelY);
                              p.Set("dt", dt);
                              p.Set("warm", warm);
                              p.Set("inertia", inertia);
                          });
        pair_.flip();
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

    const orv::fx::RenderTarget& Field() const { return pair_.current().physField; }

private:
    ffglex::FFGLScreenQuad quad_;
    ffglex::FFGLShader program_;
    orv::fx::PhysicsPair pair_;
};

// The two fields as 8-bit pictures would show them: each value in steps of 1/255.
struct Difference {
    int largestSteps = 0;
    int texels = 0;  // texels with a channel in another step
};

Difference Compare(const std::vector<float>& a, const std::vector<float>& b) {
    Difference d;
    for (std::size_t texel = 0; texel + 3 < a.size(); texel += 4) {
        int largest = 0;
        for (std::size_t c = texel; c < texel + 4; ++c) {
            const long steps = std::lround(a[c] * 255.0f) - std::lround(b[c] * 255.0f);
            largest = std::max(largest, static_cast<int>(std::abs(steps)));
        }
        d.largestSteps = std::max(d.largestSteps, largest);
        d.texels += largest > 0 ? 1 : 0;
    }
    return d;
}

// Seen in steps of 1/255, at most 0.1 % of the texels of any frame may differ, by one step at most.
TEST(PhysicsMethod, DiffersFromTheDirectFormInOneStepIn255AtMostOverASecondOfTheDemo) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    SetNextProbe({});
    ProbeEffect* effect = host.Instantiate();
    ASSERT_NE(effect, nullptr);
    const float inertia = effect->FindParam("Inertia")->GetValue();
    ffhost::DemoScene scene(static_cast<int>(kWidth), static_cast<int>(kHeight));
    host::Picture picture = host::Picture::Blank(kWidth, kHeight);

    DirectPhysics direct;
    bool created = false;
    int largestSteps = 0;
    int differing = 0;
    int texels = 0;
    int moving = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const double time = kStartSeconds + frame / kFps;
        ASSERT_TRUE(scene.Draw(time, picture.rgba.data()));
        ASSERT_EQ(host.Frame(effect, picture, time), FF_SUCCESS);
        const orv::fx::PipelineState& state = effect->GetPipelineState();
        const orv::fx::RenderTarget& field = state.physics.current().physField;
        host.Context().MakeCurrent();
        if (!created) {
            std::string error;
            ASSERT_TRUE(direct.Create(field.width, field.height, &error)) << error;
            created = true;
        }
        // The instance's first two frames after making its fields are its warm-up.
        direct.Step(state.maskField.current().texture, state.clock.interval, frame >= 2 ? 1.0f : 0.0f,
                    inertia);
        const std::vector<float> ours = ReadTexture(field.texture, field.width, field.height);
        const std::vector<float> theirs = ReadTexture(direct.Field().texture, field.width, field.height);
        const Difference d = Compare(ours, theirs);
        const int frameTexels = field.width * field.height;
        EXPECT_LE(d.largestSteps, kMostSteps) << "frame " << frame;
        EXPECT_LE(d.texels, kMostDifferingShare * frameTexels) << "frame " << frame;
        largestSteps = std::max(largestSteps, d.largestSteps);
        differing += d.texels;
        texels += frameTexels;
        for (std::size_t texel = 0; texel < ours.size(); texel += 4) {
            if (std::hypot(ours[texel], ours[texel + 1]) > 0.1f) {
                ++moving;
                break;
            }
        }
    }
    direct.Release();
    host.Deinstantiate(effect);
    std::printf("physics against the direct form, in steps of 1/255: largest %d, %.4f%% of texels differ\n",
                largestSteps, 100.0 * differing / std::max(1, texels));
    EXPECT_GT(moving, kFrames / 2) << "the person must move for the comparison to mean anything";
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

}  // namespace
