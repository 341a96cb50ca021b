#include "FrameworkPrograms.h"

#include <string>

#include "FieldShaders.h"

namespace orv::fx {
namespace {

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

void FrameworkPrograms::ReleaseAll() {
    for (ffglex::FFGLShader* program :
         {&mask, &blur, &motion, &state, &pre, &copy, &physicsGradient, &physics, &inputStabiliser,
          &fieldStabiliser, &inertia, &reveal, &blit, &personBlocks}) {
        program->FreeGLResources();
    }
    revealFailed = false;
    blitFailed = false;
    personBlocksFailed = false;
}

}  // namespace orv::fx
