// The debris system's side on the processor: the set-up for a render size and the per-frame
// block of the simulation pass (one draw into the four state textures), the atlas pass and the
// render pass. The frame pipeline asks SetUp whether debris runs in a frame, draws its main pass
// into the effect image target, and then runs the block.
#pragma once

#include <GL/glew.h>

#include <string>
#include <string_view>

#include "DebrisShaderTexts.h"
#include "DebrisState.h"
#include "ffglex/FFGLScreenQuad.h"

namespace orv::fx::debris {

// Compiles the programs on first need, the render program of `shape` included (not again after a
// failure until ReleaseDebrisGL), takes the effect image target of the render size from the pool,
// creates and clears the state and atlas pairs when any of them is missing, and sizes the tile
// lists to the host viewport. False when debris cannot run in this frame; the frame then draws
// without it.
bool SetUp(DebrisState& state, int shape, int renderWidth, int renderHeight, int viewportWidth,
           int viewportHeight, const ShaderTexts& texts = BuiltInShaders());

// The fragment text a debris program compiles: the file's version line, then `#define <define>`
// when one is given and the rest of the file, as named parts so that messages name the file and
// its own line.
std::string ProgramText(const ShaderFile& file, std::string_view define = {});

// The render text with its shape fixed, as the render program of that shape is built from it.
std::string ShapeRenderText(const ShaderFile& render, int shape);

// What the debris passes read of the frame.
struct FrameInputs {
    GLuint effectImage = 0;  // premultiplied main-pass result
    GLuint maskField = 0;
    GLuint physField = 0;
    GLuint motionField = 0;  // the mask field again when the effect has no motion field
    bool useMotion = false;
    float amount = 0.0f;   // "Debris"
    float collide = 1.0f;  // "Collide"
    float ground = 1.0f;   // "Ground"
    float inertia = 1.0f;  // "Inertia"
    int materialRow = 0;
    float dt = 1.0f / 60.0f;  // the frame interval
    GLint hostViewport[4] = {0, 0, 0, 0};
    const ffglex::FFGLScreenQuad* quad = nullptr;
    bool blockQueries = true;  // false: the host's occlusion query is running; every block is drawn
};

// The values one debris frame hands to every pass.
struct PassConstants {
    float aspect;
    float ptime;
    float seed;
};

// Advances the particle clock and the frame count.
PassConstants AdvanceClock(DebrisState& state, float dt, float aspect);

// The block, in order: clock, simulation, atlas, flip, tile lists, render into the framebuffer
// bound on entry at the host viewport. Leaves GL state as it found it.
void RunBlock(DebrisState& state, const FrameInputs& inputs);

// The passes of the block one by one.
void Simulate(DebrisState& state, const FrameInputs& inputs, const PassConstants& clock);
void CaptureAtlas(DebrisState& state, const FrameInputs& inputs, const PassConstants& clock);
void Flip(DebrisState& state);
void ListPiecesPerTile(DebrisState& state, const FrameInputs& inputs, const PassConstants& clock);
// Draws into the bound framebuffer at the host viewport: the effect image everywhere (copied when
// it is the frame's own target at the viewport's size, else drawn by the composite program), then,
// with `render` (the frame's shape's own program in a frame), the blocks of tiles where
// `tileLists` names a piece, walking those pieces.
void DrawPieces(DebrisState& state, ffglex::FFGLShader& render, const FrameInputs& inputs,
                const PassConstants& clock, GLuint tileLists);

}  // namespace orv::fx::debris
