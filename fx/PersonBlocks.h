// The main pass drawn only over the blocks of its viewport where the person can show. For an
// effect that draws transparent black wherever the picture is fully transparent: the viewport is
// cleared, one occlusion query per block finds the blocks where the input's alpha is not all zero,
// and the effect's program runs in those blocks alone.
#pragma once

#include <GL/glew.h>

#include <vector>

#include "BlockDraws.h"
#include "ffglex/FFGLScreenQuad.h"
#include "ffglex/FFGLShader.h"

namespace orv::fx {

constexpr int kPersonBlockPixels = 128;  // main-pass pixels per side of a block, drawn or skipped whole
constexpr int kPersonCellPixels = 16;    // main-pass pixels per side of one marking fragment's cell

// The blocks' queries, kept from frame to frame and made again when the viewport's grid changes.
struct PersonBlocks {
    std::vector<GLuint> queries;  // one per block, row by row from the viewport's corner
    int across = 0;
};

// Deletes the queries.
void ReleasePersonBlocks(PersonBlocks& blocks);

// What the marking reads: the texture the main program reads the picture from, the part of it
// that holds the picture, and the main pass's viewport in the bound framebuffer.
struct PersonBlockInputs {
    GLuint inputTexture;
    float maxU;
    float maxV;
    GLint viewport[4];
};

// Lives around the main draw. Constructing it clears the viewport to transparent black and runs
// the blocks' queries with `marker`; Draw then draws the bound program in the blocks whose query
// passed. The host's scissor, colour mask, clear colour and viewport are as before when it ends.
class PersonBlockDraw {
public:
    PersonBlockDraw(PersonBlocks& blocks, ffglex::FFGLShader& marker, const ffglex::FFGLScreenQuad& quad,
                    const PersonBlockInputs& inputs);
    void Draw() const;
    PersonBlockDraw(const PersonBlockDraw&) = delete;
    PersonBlockDraw& operator=(const PersonBlockDraw&) = delete;

private:
    ScissorAndMaskScope keepScissorAndMask_;
    const PersonBlocks& blocks_;
    const ffglex::FFGLScreenQuad& quad_;
    PersonBlockInputs inputs_;
};

}  // namespace orv::fx
