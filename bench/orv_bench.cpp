// Frame cost of the effect on llvmpipe: the analysis sections alone, the whole frame at default
// parameters, and a pass-through baseline in which the same host draws its input with one
// textured full-screen quad. Usage: orv_bench [--frames N]
#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FieldShaders.h"
#include "Flow.h"
#include "GLContext.h"
#include "InputTexture.h"
#include "OutputTarget.h"
#include "SectionTimer.h"
#include "ffglex/FFGLScreenQuad.h"
#include "ffglex/FFGLShader.h"
#include "ffglex/ScopedBindings.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

// All times are mean milliseconds per frame. stab, fields and main are section means, frameMs is
// the whole effect frame, and baselineMs is the pass-through blit.
struct Result {
    Size size;
    double stabMs, fieldsMs, mainMs, frameMs, baselineMs;
};

// A keyed figure: an opaque ellipse with a brightness ramp over transparent black.
host::Picture Figure(Size size) {
    host::Picture picture = host::Picture::Blank(size.width, size.height);
    for (std::uint32_t y = 0; y < size.height; ++y) {
        for (std::uint32_t x = 0; x < size.width; ++x) {
            // u and v are pixel centres mapped to -0.5..0.5. The test keeps an ellipse about 0.2
            // of the width and 0.35 of the height from the centre, since sqrt(0.04) = 0.2 and
            // sqrt(0.12) ≈ 0.35. Pixels outside keep the blank picture's value.
            const float u = (x + 0.5f) / size.width - 0.5f;
            const float v = (y + 0.5f) / size.height - 0.5f;
            if (u * u / 0.04f + v * v / 0.12f > 1.0f) continue;
            std::uint8_t* p = picture.Pixel(x, y);
            // Red ramps across the ellipse: u = -0.2 gives 80 and u = 0.2 gives 80 + 400 * 0.4 =
            // 240, so it stays within a byte.
            p[0] = static_cast<std::uint8_t>(80 + 400 * (u + 0.2f));
            p[1] = 120;
            p[2] = 200;
            p[3] = 255;
        }
    }
    return picture;
}

// Puts the output framebuffer and a viewport of its full size in place before each frame or draw.
void BindHost(const host::OutputTarget& output) {
    glBindFramebuffer(GL_FRAMEBUFFER, output.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(output.width), static_cast<GLsizei>(output.height));
}

// Times the same input drawn through one textured full-screen quad into the same target. A compile
// failure ends the process with status 1. main keeps frames at 1 or more, so the division at the
// end is safe.
double BaselineMs(const host::OutputTarget& output, const host::InputTexture& input, int frames) {
    ffglex::FFGLShader blit;
    ffglex::FFGLScreenQuad quad;
    if (!blit.Compile(std::string(orv::glsl::fullscreen_vert), std::string(orv::glsl::blit_frag)) ||
        !quad.Initialise()) {
        std::fprintf(stderr, "orv_bench: the baseline program did not compile\n");
        std::exit(1);
    }
    double total = 0;
    for (int i = 0; i < frames; ++i) {
        BindHost(output);
        // glFinish on both sides of the draw measures it the same way SectionTimer measures
        // sections.
        glFinish();
        const Clock::time_point start = Clock::now();
        {
            ffglex::ScopedShaderBinding use(blit.GetGLID());
            ffglex::ScopedSamplerActivation unit(0);
            ffglex::Scoped2DTextureBinding texture(input.texture);
            blit.Set("src", 0);
            quad.Draw();
        }
        glFinish();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    blit.FreeGLResources();
    quad.Release();
    return total / frames;
}

// Builds the target and input for one size, runs warm-up plus counted frames of the effect, then
// measures the baseline on the same target and input. Any failure to create resources or
// initialise the effect ends the process with status 1.
Result Measure(Size size, int frames) {
    host::OutputTarget output;
    host::InputTexture input;
    std::string error;
    if (!host::CreateOutputTarget(size.width, size.height, &output, &error) ||
        !host::CreateInputTexture(Figure(size), 0, 0, &input, &error)) {
        std::fprintf(stderr, "orv_bench: %s\n", error.c_str());
        std::exit(1);
    }

    Flow flow;
    orv::bench::SectionTimer timer;
    BindHost(output);
    if (flow.InitGL({0, 0, size.width, size.height}) != FF_SUCCESS) {
        std::fprintf(stderr, "orv_bench: the effect did not initialise\n");
        std::exit(1);
    }
    flow.SetSectionObserver(&timer);
    FFGLTextureStruct description = input.Description();
    FFGLTextureStruct* textures[] = {&description};
    // One input texture, drawn into the output framebuffer.
    const ProcessOpenGLStruct frame{1, textures, output.framebuffer};
    const int warmUp = 5;
    for (int i = 0; i < warmUp + frames; ++i) {
        // With frames = 30, the loop runs 35 times and resets at i = 5, so only the last 30 frames
        // are counted.
        if (i == warmUp) timer.Reset();
        // Time advances as at 60 frames per second.
        flow.SetTime(i / 60.0);
        BindHost(output);
        // Its glFinish keeps earlier GPU work out of this frame's total.
        timer.StartFrame();
        flow.ProcessOpenGL(frame);
    }
    Result result{
        size, timer.MeanMs("stab"), timer.MeanMs("fields"), timer.MeanMs("main"), timer.MeanFrameMs(), 0};
    flow.SetSectionObserver(nullptr);
    flow.DeInitGL();
    result.baselineMs = BaselineMs(output, input, frames);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    host::ReleaseInputTexture(&input);
    host::ReleaseOutputTarget(&output);
    return result;
}

}  // namespace

// Only "--frames N" is accepted. Any other argument, or "--frames" with no value after it, prints
// the usage line and returns 2.
int main(int argc, char** argv) {
    int frames = 30;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, and the range check below rejects 0.
            frames = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: orv_bench [--frames N]\n");
            return 2;
        }
    }
    if (frames < 1 || frames > 100000) {
        std::fprintf(stderr, "orv_bench: --frames takes a count from 1 to 100000\n");
        return 2;
    }
    std::string error;
    // One context serves both sizes.
    auto context = host::GLContext::Create(&error);
    if (context == nullptr) {
        std::fprintf(stderr, "orv_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("Orv Fumaroleon on %s, %d frames per size, ms per frame (glFinish at section bounds)\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), frames);
    std::printf("%-11s %8s %8s %9s %8s %8s %9s %8s\n", "size", "stab", "fields", "analysis", "main", "frame",
                "baseline", "ratio");
    std::vector<Result> results;
    // Sizes run in this order, so results[0] is 1280x720 and results[1] is 1920x1080 for the ratio
    // line below.
    for (Size size : {Size{1280, 720}, Size{1920, 1080}}) {
        const Result r = Measure(size, frames);
        results.push_back(r);
        // analysis is stab + fields, and ratio is frame over baseline. For example, a 12 ms frame
        // over a 1.5 ms baseline prints 8.0.
        std::printf("%4ux%-6u %8.2f %8.2f %9.2f %8.2f %8.2f %9.2f %8.1f\n", r.size.width, r.size.height,
                    r.stabMs, r.fieldsMs, r.stabMs + r.fieldsMs, r.mainMs, r.frameMs, r.baselineMs,
                    r.frameMs / r.baselineMs);
    }
    // 1920x1080 has 2.25 times the pixels of 1280x720. A value near 1 shows the field cost not
    // following the pixel count, as the note expects.
    std::printf("fields 1920x1080 / 1280x720: %.2f (the field grid is 480 texels wide at every size)\n",
                results[1].fieldsMs / results[0].fieldsMs);
    return 0;
}
