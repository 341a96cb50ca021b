/*
 * Compiles four of the framework's programs (reveal, blit, person blocks and the resampling input
 * stabiliser) on the first frame that asks for each, and frees the GL resources of all fifteen
 * programs on release. Each lazily compiled program has a failure flag, so a broken compile is
 * tried once and not every frame; ReleaseAll clears the flags so the next initialisation tries
 * again. ResamplingStabiliserText builds the stabiliser's variant by joining its version line, one
 * define and its body.
 */
#include "FrameworkPrograms.h"

#include <string>

#include "FieldShaders.h"
#include "ShaderParts.h"

namespace orv::fx {
namespace {

// A ready program returns at once; a recorded failure returns false without compiling again.
bool CompileOnFirstNeed(ffglex::FFGLShader& program, bool& failed, std::string_view fragment) {
    if (program.IsReady()) return true;
    if (failed) return false;
    failed = !program.Compile(std::string(glsl::fullscreen_vert), std::string(fragment));
    return !failed;
}

}  // namespace

bool FrameworkPrograms::RevealReady() { return CompileOnFirstNeed(reveal, revealFailed, glsl::reveal_frag); }

bool FrameworkPrograms::BlitReady() { return CompileOnFirstNeed(blit, blitFailed, glsl::blit_frag); }

bool FrameworkPrograms::PersonBlocksReady() {
    return CompileOnFirstNeed(personBlocks, personBlocksFailed, glsl::person_blocks_frag);
}

bool FrameworkPrograms::ResamplingStabiliserReady() {
    // The text is joined only for the compile: frames that find the program ready allocate nothing.
    if (resamplingStabiliser.IsReady()) return true;
    return CompileOnFirstNeed(resamplingStabiliser, resamplingStabiliserFailed, ResamplingStabiliserText());
}

std::string ResamplingStabiliserText() {
    const VersionedFile split = SplitVersionLine("input_stab_frag.glsl", glsl::input_stab_frag);
    return JoinVersionedParts(split.versionLine,
                              {{"input_stab_defines", "#define RESAMPLE_INPUT\n"}, split.body});
}

void FrameworkPrograms::ReleaseAll() {
    for (ffglex::FFGLShader* program :
         {&mask, &blur, &motion, &state, &pre, &copy, &physicsGradient, &physics, &inputStabiliser,
          &resamplingStabiliser, &fieldStabiliser, &inertia, &reveal, &blit, &personBlocks}) {
        program->FreeGLResources();
    }
    // Cleared so that the first need after the next GL initialisation compiles afresh.
    revealFailed = false;
    blitFailed = false;
    personBlocksFailed = false;
    resamplingStabiliserFailed = false;
}

}  // namespace orv::fx
