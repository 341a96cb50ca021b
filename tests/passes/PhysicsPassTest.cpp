// Physics pass: warm-up, decay of a still scene, the spring's drive, and flow from moving
// pictures run frame by frame with both ping-pong pairs.
#include "PassTest.h"
#include "PipelineState.h"

namespace passtest {
namespace {

// The damping constant is 2·0.35·√101 ≈ 7.03, a damping ratio of 0.35 for stiffness 101 at unit
// mass.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kStiffness = 101.0f;
const float kDamping = 2.0f * 0.35f * std::sqrt(kStiffness);

// The two textures carried from frame to frame. Each Step consumes one pair and returns the next.
struct PhysicsFrame {
    testgl::Texture phys;   // rg body velocity, ba spring displacement
    testgl::Texture physV;  // rg spring velocity, b soft mask, a luma
};

class PhysicsPassTest : public PassTest {
protected:
    // One frame: the signal's derivatives over the grid and its border, then physVTex to the first
    // attachment and physField to the second.
    PhysicsFrame Step(int w, int h, const testgl::Texture& field, const PhysicsFrame& previous, float dt,
                      float warm, float inertia) {
        // Uniforms shared by the gradient and physics draws.
        const std::vector<testgl::Uniform> common = {{"fieldTexel", {1.0f / w, 1.0f / h}}, {"dt", {dt}}};
        // The gradient grid is larger by the margin on each side, hence twice the margin overall.
        const int border = 2 * orv::fx::kPhysicsGradientMargin;
        const auto gradient =
            gl().Draw(Program(orv::glsl::physics_gradient_frag), w + border, h + border, common,
                      {{"fieldTex", field.name}, {"physVTex", previous.physV.name}});
        EXPECT_TRUE(gradient) << gl().LastError();
        std::vector<testgl::Uniform> uniforms = common;
        uniforms.push_back({"warm", {warm}});
        uniforms.push_back({"inertia", {inertia}});
        // Two attachments are drawn at once. out[0] is physV and out[1] is phys, which is why the
        // return below swaps them.
        const auto out = gl().DrawTargets(Program(orv::glsl::physics_frag), w, h, 2, uniforms,
                                          {{"fieldTex", field.name},
                                           {"physTex", previous.phys.name},
                                           {"physVTex", previous.physV.name},
                                           {"gradientTex", gradient.name}});
        EXPECT_EQ(out.size(), 2u) << gl().LastError();
        // If the draw fails, an empty frame is returned; the failure has already been recorded
        // above.
        if (out.size() != 2) return {};
        return {out[1], out[0]};
    }
    // All zero: no velocity, no spring, and a zero soft mask and luma. This is the state before
    // the warm-up.
    static PhysicsFrame Cleared(int w, int h) { return {Fill(w, h, {0, 0, 0, 0}), Fill(w, h, {0, 0, 0, 0})}; }
};

// One frame over a field without structure, where no flow can arise.
struct UniformCase {
    const char* name;
    Colour field;
    Colour phys;
    Colour physV;
    float dt;
    float warm;
    float inertia;
};

// Recomputes one frame on the CPU. The velocity keeps exp(-dt·rate), where the rate blends from 4
// per second outside to 1.5 inside by a smoothstep of the field's green over 0.3..0.7. The
// acceleration is the velocity change over dt, clamped to ±6. The spring velocity integrates
// stiffness, damping and −3·inertia·acceleration. The displacement then steps with the new spring
// velocity and is clamped to ±0.08. Every output is scaled by warm.
void ExpectUniformFrame(const UniformCase& c, const Colour& phys, const Colour& physV) {
    const float inside = Smoothstep(0.3f, 0.7f, c.field[1]);
    const float keep = std::exp(-c.dt * (4.0f + (1.5f - 4.0f) * inside));
    for (int axis = 0; axis < 2; ++axis) {
        const float vel = c.phys[axis] * keep * c.warm;
        // Example for "Inertia 1" in empty space: keep = exp(-4/60) ≈ 0.9355, so vel = 1.871. The
        // acceleration (1.871 − 2)·60 ≈ −7.7 clamps to −6. Then sv = 18/60 = 0.3 and d = 0.005, a
        // push along +x.
        const float acc = std::clamp((vel - c.phys[axis]) / c.dt, -6.0f, 6.0f);
        const float sv =
            c.physV[axis] +
            (-kStiffness * c.phys[2 + axis] - kDamping * c.physV[axis] - acc * 3.0f * c.inertia) * c.dt;
        const float d = std::clamp(c.phys[2 + axis] + sv * c.dt, -0.08f, 0.08f);
        EXPECT_NEAR(phys[axis], vel, 1e-5f) << "velocity, axis " << axis;
        EXPECT_NEAR(phys[2 + axis], d * c.warm, 1e-6f) << "displacement, axis " << axis;
        EXPECT_NEAR(physV[axis], sv * c.warm, 1e-4f) << "spring velocity, axis " << axis;
    }
    // The soft mask and luma are copied straight from the field's green and alpha.
    EXPECT_EQ(physV[2], c.field[1]);
    EXPECT_EQ(physV[3], c.field[3]);
}

TEST_F(PhysicsPassTest, FrameWithoutStructureDecaysAndDrivesTheSpring) {
    const Colour body{1, 1, 1, 0.6f};
    const Colour empty{0, 0, 0, 0.2f};
    const std::vector<UniformCase> cases = {
        {"still body keeps velocity at 1.5 per second",
         body,
         {0.5f, -0.25f, 0, 0},
         {0, 0, 1, 0.6f},
         kDt,
         1,
         1},
        {"empty space loses it at 4 per second", empty, {0.5f, -0.25f, 0, 0}, {0, 0, 0, 0.2f}, kDt, 1, 1},
        {"longer frame interval", body, {0.5f, -0.25f, 0, 0}, {0, 0, 1, 0.6f}, 1.0f / 15.0f, 1, 1},
        {"Inertia 0: no new displacement", empty, {2, -1, 0, 0}, {0, 0, 0, 0}, kDt, 1, 0},
        {"Inertia 1: deceleration pushes forward", empty, {2, -1, 0, 0}, {0, 0, 0, 0}, kDt, 1, 1},
        {"Inertia 2: twice the push", empty, {2, -1, 0, 0}, {0, 0, 0, 0}, kDt, 1, 2},
        {"Inertia 0: existing swing decays", body, {0, 0, 0.05f, -0.03f}, {0.1f, 0, 1, 0.6f}, kDt, 1, 0},
        {"displacement limited", body, {0, 0, 0.08f, -0.08f}, {30, -30, 1, 0.6f}, kDt, 1, 0},
        {"warm 0 writes zeros", body, {0.5f, -0.25f, 0.05f, 0.02f}, {0.3f, 0.1f, 0, 0}, kDt, 0, 1},
    };
    for (const UniformCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PhysicsFrame next = Step(8, 8, Fill(8, 8, c.field), {Fill(8, 8, c.phys), Fill(8, 8, c.physV)},
                                       c.dt, c.warm, c.inertia);
        const auto phys = gl().Read(next.phys);
        const auto physV = gl().Read(next.physV);
        // Without structure, every texel must follow the uniform formula, corners included.
        for (const auto& [x, y] : {std::pair{0, 0}, {4, 3}, {7, 7}}) {
            ExpectUniformFrame(c, At(phys, x, y), At(physV, x, y));
        }
    }
    // The rates the cases rely on, spelled out.
    EXPECT_NEAR(std::exp(-1.5f / 60.0f), 0.975f, 1e-3f);
    EXPECT_NEAR(std::exp(-4.0f / 60.0f), 0.936f, 1e-3f);
}

// CPU sampling as the GPU does it: bilinear between texel centres, clamped to the edge.
struct CpuField {
    int width;
    int height;
    std::function<Colour(int, int)> texel;

    double Sample(double u, double v, int channel) const {
        // The half-texel shift puts texel centres on integers. For example, u = (x+0.5)/width
        // gives exactly texel x with fx = 0.
        const double x = u * width - 0.5;
        const double y = v * height - 0.5;
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const double fx = x - x0;
        const double fy = y - y0;
        auto at = [&](int xi, int yi) {
            return double(texel(std::clamp(xi, 0, width - 1), std::clamp(yi, 0, height - 1))[channel]);
        };
        return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
               (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    }
    // The tracked signal is 0.75 of green plus 0.25 of alpha.
    double Signal(double u, double v) const { return 0.75 * Sample(u, v, 1) + 0.25 * Sample(u, v, 3); }
};

double SmoothstepD(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Velocity of the first warm frame from rest (no earlier velocity to spread or keep): the
// regularised Lucas-Kanade flow, gated and weighted by its trust.
std::pair<double, double> ReferenceFlowFromRest(const CpuField& now, const CpuField& before, int x, int y,
                                                double dt) {
    // Samples a 5 x 5 window with 1.5-texel spacing and Gaussian weights exp(-r²/4). Spatial
    // gradients are central differences one texel apart; the temporal gradient is the change over
    // dt.
    const double ex = 1.0 / now.width;
    const double ey = 1.0 / now.height;
    const double u = (x + 0.5) * ex;
    const double v = (y + 0.5) * ey;
    double sxx = 0, sxy = 0, syy = 0, sxt = 0, syt = 0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            const double qu = u + i * ex * 1.5;
            const double qv = v + j * ey * 1.5;
            const double gx = (now.Signal(qu + ex, qv) - now.Signal(qu - ex, qv)) / (2 * ex);
            const double gy = (now.Signal(qu, qv + ey) - now.Signal(qu, qv - ey)) / (2 * ey);
            const double gt = (now.Signal(qu, qv) - before.Signal(qu, qv)) / dt;
            const double w = std::exp(-(i * i + j * j) * 0.25);
            sxx += gx * gx * w;
            sxy += gx * gy * w;
            syy += gy * gy * w;
            sxt += gx * gt * w;
            syt += gy * gt * w;
        }
    }
    const double tr = sxx + syy;
    // Regularisation adds 2% of the trace plus 1e-3 to both diagonal terms of the structure
    // tensor. Weak structure therefore pulls the solution toward zero.
    const double lambda = tr * 0.02 + 1e-3;
    const double det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
    // The regularised 2 x 2 system is solved by Cramer's rule, and each component is clamped to ±4
    // uv per second.
    double vx = std::clamp(-((syy + lambda) * sxt - sxy * syt) / std::max(det, 1e-6), -4.0, 4.0);
    double vy = std::clamp(-((sxx + lambda) * syt - sxy * sxt) / std::max(det, 1e-6), -4.0, 4.0);
    // The gate removes speeds below 0.03 uv/s and passes those above 0.09 whole. Trust rises from
    // 0 at a trace of 20 to full at 200. The result is then scaled by 0.6.
    const double gate = SmoothstepD(0.03, 0.09, std::hypot(vx, vy));
    const double trust = SmoothstepD(20, 200, tr);
    return {vx * gate * trust * 0.6, vy * gate * trust * 0.6};
}

struct BlobMotion {
    const char* name;
    double dx;  // texels per frame
    double dy;
};

TEST_F(PhysicsPassTest, FirstWarmFrameMatchesTheReferenceFlow) {
    constexpr int kSize = 48;
    // A Gaussian blob with a sigma of 5 texels, grey with alpha at half the grey.
    auto blob = [](double cx, double cy) {
        return [=](int x, int y) {
            const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const float g = static_cast<float>(std::exp(-r2 / (2 * 5.0 * 5.0)));
            return Colour{g, g, g, 0.5f * g};
        };
    };
    // About 0.9 uv per second, and about 0.06, inside the noise gate from 0.03 to 0.09.
    const std::vector<BlobMotion> cases = {{"fast", 0.6, -0.4}, {"slow", 0.04, 0.03}};
    for (const BlobMotion& c : cases) {
        SCOPED_TRACE(c.name);
        const CpuField before{kSize, kSize, blob(23.0, 25.0)};
        const CpuField now{kSize, kSize, blob(23.0 + c.dx, 25.0 + c.dy)};
        // A warm-0 frame records the earlier picture without creating velocity. The warm frame
        // after it then sees only the one-frame change.
        const PhysicsFrame primed =
            Step(kSize, kSize, FromFunction(kSize, kSize, before.texel), Cleared(kSize, kSize), kDt, 0, 1);
        const PhysicsFrame next =
            Step(kSize, kSize, FromFunction(kSize, kSize, now.texel), primed, kDt, 1, 1);
        const auto phys = gl().Read(next.phys);
        int moving = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const auto [vx, vy] = ReferenceFlowFromRest(now, before, x, y, kDt);
                // The tolerance is 2e-3 absolute plus 0.1% of the expected value.
                ASSERT_NEAR(phys.at(x, y, 0), vx, 2e-3 + 1e-3 * std::abs(vx)) << x << "," << y;
                ASSERT_NEAR(phys.at(x, y, 1), vy, 2e-3 + 1e-3 * std::abs(vy)) << x << "," << y;
                // From rest the spring only feels this frame's acceleration.
                const double ax = std::clamp(vx / kDt, -6.0, 6.0);
                // From rest, sv = −3·ax·dt and d = sv·dt, so d = −3·ax·dt².
                ASSERT_NEAR(phys.at(x, y, 2), -ax * 3 * kDt * kDt, 1e-5) << x << "," << y;
                // Counts texels with visible flow, so the check cannot pass on an all-zero result.
                if (std::hypot(vx, vy) > 5e-3) ++moving;
            }
        }
        EXPECT_GT(moving, 50) << "the blob's motion must be seen over a good part of it";
    }
}

// A soft edge between body (behind) and empty space (ahead), texel units along `direction`.
Colour SoftEdge(int x, int y, float dirX, float dirY, float centreX, float centreY, float position) {
    // Signed distance along the direction from the centre. The picture fades from 1 to 0 over the
    // six texels around position.
    const float along = (x - centreX) * dirX + (y - centreY) * dirY;
    const float g = 1.0f - Smoothstep(position - 3.0f, position + 3.0f, along);
    return {g, g, g, 0.5f * g};
}

struct DirectionCase {
    const char* name;
    float dirX;
    float dirY;
};

TEST_F(PhysicsPassTest, MovingEdgeGivesVelocityInItsDirection) {
    constexpr int kSize = 64;
    constexpr float kTexelsPerFrame = 0.5f;
    // 0.5 · 60 / 64 ≈ 0.469 uv per second.
    const float speed = kTexelsPerFrame * 60.0f / kSize;  // uv per second
    const std::vector<DirectionCase> cases = {
        {"right", 1, 0}, {"left", -1, 0}, {"up", 0, 1}, {"down", 0, -1}};
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsFrame state = Cleared(kSize, kSize);
        constexpr int kFrames = 16;
        for (int frame = 0; frame < kFrames; ++frame) {
            // The edge advances half a texel per frame and reaches the centre (position 0) on the
            // last frame.
            const float position = kTexelsPerFrame * (frame - kFrames + 1);
            const auto field = FromFunction(kSize, kSize, [&](int x, int y) {
                return SoftEdge(x, y, c.dirX, c.dirY, kSize / 2, kSize / 2, position);
            });
            // The first two frames are warm-up, so the history holds a real picture before
            // velocity is computed.
            state = Step(kSize, kSize, field, state, kDt, frame >= 2 ? 1.0f : 0.0f, 1);
        }
        // The edge now runs through the centre texel.
        const auto phys = gl().Read(state.phys);
        const Colour v = At(phys, kSize / 2, kSize / 2);
        // along is the projection onto the direction; across is the component perpendicular to it.
        const float along = v[0] * c.dirX + v[1] * c.dirY;
        const float across = v[0] * c.dirY - v[1] * c.dirX;
        EXPECT_GT(along, 0.5f * speed);
        EXPECT_LT(along, 1.3f * speed);
        EXPECT_LT(std::abs(across), 0.05f * speed);
    }
}

TEST_F(PhysicsPassTest, FlatRegionHasNoFlowOfItsOwn) {
    // An edge moves one texel at x = 16 while the luma of the whole picture jumps: the flat part
    // changes strongly over time but has no structure to track.
    constexpr int kW = 48;
    constexpr int kH = 16;
    // SoftEdge supplies the grey, and alpha is replaced by a luma that is the same over the whole
    // picture.
    auto picture = [](float edge, float luma) {
        return [=](int x, int y) {
            Colour c = SoftEdge(x, y, 1, 0, 16, 0, edge);
            c[3] = luma;
            return c;
        };
    };
    // With edge positions 0 and 1 around x = 16, the transition spans about x 13 to 20. From x =
    // 28 on, the sampling window meets only flat picture.
    const auto before = FromFunction(kW, kH, picture(0, 0.3f));
    const auto after = FromFunction(kW, kH, picture(1, 0.7f));
    const PhysicsFrame primed = Step(kW, kH, before, Cleared(kW, kH), kDt, 0, 1);
    const auto phys = gl().Read(Step(kW, kH, after, primed, kDt, 1, 1).phys);
    EXPECT_GT(std::abs(phys.at(16, kH / 2, 0)), 0.03f) << "the edge itself moves";
    for (int x = 28; x < kW; ++x) {
        for (int y = 0; y < kH; ++y) {
            // The flat part has no spatial gradient, so the trace stays below the trust threshold
            // and the flow must be exactly zero despite the luma jump.
            ASSERT_EQ(phys.at(x, y, 0), 0.0f) << x << "," << y;
            ASSERT_EQ(phys.at(x, y, 1), 0.0f) << x << "," << y;
        }
    }
}

// A sine texture with a 16-texel period starts moving after frame 5. The sudden acceleration
// drives the spring backward (−3·acceleration), and the damped spring then swings forward.
TEST_F(PhysicsPassTest, SpringSwingsAgainstTheStartAndOvershoots) {
    constexpr int kW = 64;
    constexpr int kH = 16;
    constexpr float kTexelsPerFrame = 0.25f;
    constexpr float kPi = 3.14159265f;
    PhysicsFrame state = Cleared(kW, kH);
    std::vector<float> displacement;
    for (int frame = 0; frame < 90; ++frame) {
        // Still for the warm-up and a few frames more, then a textured body moves right steadily.
        const float shift = kTexelsPerFrame * std::max(0, frame - 5);
        const auto field = FromFunction(kW, kH, [&](int x, int) {
            const float g = 0.5f + 0.4f * std::sin(2.0f * kPi * (x - shift) / 16.0f);
            return Colour{g, g, g, g};
        });
        state = Step(kW, kH, field, state, kDt, frame >= 2 ? 1.0f : 0.0f, 1);
        // Records the x displacement at the centre for every frame.
        displacement.push_back(gl().Read(state.phys).at(kW / 2, kH / 2, 2));
    }
    const auto lowest = std::min_element(displacement.begin(), displacement.end());
    const auto highest = std::max_element(displacement.begin(), displacement.end());
    EXPECT_LT(*lowest, -1e-3f) << "swings back against the start";
    EXPECT_GT(*highest, 0.0f) << "returns past zero";
    // Compares positions in the sequence: the most negative value must come before the most
    // positive.
    EXPECT_LT(lowest, highest) << "the backward swing comes first";
    EXPECT_LT(*highest, -*lowest) << "the overshoot is damped";
    // At constant speed the acceleration is zero, so over the remaining frames the spring settles
    // toward rest.
    EXPECT_LT(std::abs(displacement.back()), 0.2f * -*lowest) << "settles at constant speed";
    // The displacement clamp of ±0.08 holds on every frame.
    for (float d : displacement) EXPECT_LE(std::abs(d), 0.08f);
}

}  // namespace
}  // namespace passtest
