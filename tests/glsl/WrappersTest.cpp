// The guarded maths as an effect sees it: the effect calls the built-in names and the assembly
// routes them to the wrappers.
#include "GlslFixture.h"

namespace orvtest {
namespace {

using WrappersTest = GlslTest;

TEST_F(WrappersTest, BadArgumentsGiveFiniteValues) {
    // A negative base gives 0, and pow(0, 0.5) gives 1e-15 instead of 0. -69.0776 is ln(1e-30) and
    // -99.6578 is log2(1e-30), so zero and negative log arguments give the log of 1e-30. atan(0,
    // 0) is 0, and atan(-1e-21, 1e-21) gives 0 rather than -pi/4.
    ExpectProbes({
        {"pow(-2.0, 2.0)", {0, 0, 0, 0}, 1e-6f},
        {"pow(0.0, 0.5)", {1e-15f, 1e-15f, 1e-15f, 1e-15f}, 1e-18f},
        {"pow(vec4(2.0, -1.0, 0.0, 3.0), vec4(3.0, 2.0, 0.5, 0.0))", {8, 0, 0, 1}, 1e-5f},
        {"sqrt(-4.0)", {0, 0, 0, 0}},
        {"vec4(sqrt(vec3(4.0, -1.0, 9.0)), sqrt(vec2(-0.5, 0.25)).y)", {2, 0, 3, 0.5f}, 1e-6f},
        {"log(0.0)", {-69.0776f, -69.0776f, -69.0776f, -69.0776f}, 1e-3f},
        {"vec4(log(vec3(-1.0, 1.0, 2.718281828)), log2(0.0))", {-69.0776f, 0, 1, -99.6578f}, 1e-3f},
        {"vec4(log2(vec3(8.0, 0.0, 0.5)), 0.0)", {3, -99.6578f, -1, 0}, 1e-3f},
        {"atan(0.0, 0.0)", {0, 0, 0, 0}},
        {"vec4(atan(1.0, -1.0), atan(1.0), atan(-1e-21, 1e-21), atan(0.0, -1.0))",
         {2.3561945f, 0.7853982f, 0, 3.1415927f},
         1e-5f},
    });
}

TEST_F(WrappersTest, ZeroVectorsNormaliseToAFixedDirection) {
    // A zero vec2 gives (0, 0), a zero vec3 gives (0, 0, 1), and a zero vec4 gives all zeros;
    // non-zero inputs normalise as usual.
    ExpectProbes({
        {"vec4(normalize(vec2(0.0)), 7.0, 7.0)", {0, 0, 7, 7}},
        {"vec4(normalize(vec3(0.0)), 7.0)", {0, 0, 1, 7}},
        {"normalize(vec4(0.0))", {0, 0, 0, 0}},
        {"vec4(normalize(vec3(3.0, 0.0, 4.0)), 0.0)", {0.6f, 0, 0.8f, 0}, 1e-6f},
        {"vec4(normalize(vec2(0.0, -2.0)), normalize(vec4(0.0, 0.0, 0.0, 5.0)).w, 0.0)",
         {0, -1, 1, 0},
         1e-6f},
    });
}

TEST_F(WrappersTest, SmoothstepAcceptsEqualAndReversedEdges) {
    // Equal edges make a hard step that is 1 at or above the edge. Reversed edges mirror the ramp:
    // at 0.25 the ordinary ramp gives 3t² - 2t³ = 0.15625, so smoothstep(1, 0, 0.25) is 1 -
    // 0.15625 = 0.84375.
    ExpectProbes({
        {"smoothstep(0.5, 0.5, 0.5)", {1, 1, 1, 1}},
        {"smoothstep(0.5, 0.5, 0.4)", {0, 0, 0, 0}},
        {"smoothstep(1.0, 0.0, 0.25)", {0.84375f, 0.84375f, 0.84375f, 0.84375f}, 1e-6f},
        {"smoothstep(0.0, 1.0, vec4(-1.0, 0.25, 0.5, 2.0))", {0, 0.15625f, 0.5f, 1}, 1e-6f},
        // Per component: a hard step, a falling step and two ordinary ramps side by side.
        {"smoothstep(vec4(0.5, 1.0, 0.0, 0.0), vec4(0.5, 0.0, 1.0, 1.0), vec4(0.5, 0.25, 0.5, 2.0))",
         {1, 0.84375f, 0.5f, 1},
         1e-6f},
        {"vec4(smoothstep(vec3(0.2), vec3(0.2), vec3(0.1, 0.2, 0.3)), 0.0)", {0, 1, 1, 0}},
        {"vec4(smoothstep(vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(0.5, 0.75)), smoothstep(0.0, 2.0, vec2(1.0, "
         "3.0)))",
         {0.5f, 0.15625f, 0.5f, 1},
         1e-6f},
        {"vec4(smoothstep(1.0, 0.0, vec3(0.0, 1.0, 0.5)), 0.0)", {1, 0, 0.5f, 0}, 1e-6f},
    });
}

}  // namespace
}  // namespace orvtest
