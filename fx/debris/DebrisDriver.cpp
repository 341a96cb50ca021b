/*
 * Runs the debris effect on the GPU. SetUp prepares everything a frame needs and stops at the
 * first failure: the programs, the shared effect image from the pool, the two piece slots of state
 * and atlas, and the tile lists with one occlusion query per block. RunBlock, which relies on a
 * successful SetUp, then advances the clock, simulates pieces and captures their atlas into the
 * other slot, flips the slots, lists pieces per screen tile and draws them over the effect image.
 * A compile failure is remembered in compileFailed, which blocks further attempts.
 */
#include "DebrisDriver.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "BlockDraws.h"
#include "DebrisClock.h"
#include "DebrisMaterials.h"
#include "DebrisShaders.h"
#include "FieldShaders.h"
#include "PassDraw.h"
#include "ShaderParts.h"
#include "ffglex/ScopedBindings.h"

namespace orv::fx::debris {
namespace {

// Every debris program pairs its fragment text with the one fullscreen vertex shader.
bool Compile(ffglex::FFGLShader& program, const std::string& fragment) {
    return program.Compile(std::string(glsl::fullscreen_vert), fragment);
}

bool Ensure(ffglex::FFGLShader& program, const std::string& fragment) {
    // A program that is already ready is not compiled again.
    return program.IsReady() || Compile(program, fragment);
}

bool EnsurePrograms(DebrisState& state, const ShaderTexts& texts, int shape) {
    DebrisPrograms& p = state.programs;
    if (p.ReadyFor(shape)) return true;
    // While compileFailed stays set, no compile is tried again.
    if (state.compileFailed) return false;
    if (Ensure(p.simulation, ProgramText(texts.simulation)) &&
        Ensure(p.RenderFor(shape), ShapeRenderText(texts.render, shape)) &&
        Ensure(p.atlas, ProgramText(texts.atlas)) && Ensure(p.tiles, ProgramText(texts.tiles)) &&
        Ensure(p.blocks, ProgramText(texts.blocks)) &&
        Ensure(p.composite, ProgramText(texts.render, "DEBRIS_NO_PIECES"))) {
        return true;
    }
    // Any failure releases every program, so no partly compiled set is left behind.
    p.ReleaseAll();
    state.compileFailed = true;
    return false;
}

bool PiecesComplete(const DebrisState& state) {
    for (const PieceSlot& slot : state.pieces.slots) {
        for (const RenderTarget& texture : slot.state) {
            if (!texture.Exists()) return false;
        }
        // The multi-target over the four state textures must exist as well as the textures
        // themselves.
        if (!slot.stateOutputs.Exists() || !slot.atlas.Exists()) return false;
    }
    return true;
}

// A set that failed part-way is made again whole, so every piece starts dead together.
bool EnsurePieces(DebrisState& state) {
    if (PiecesComplete(state)) return true;
    for (PieceSlot& slot : state.pieces.slots) {
        // The multi-target is released first because it is attached to the state textures about to
        // be remade.
        ReleaseMultiTarget(slot.stateOutputs);
        for (RenderTarget& texture : slot.state) {
            // Each state texture holds one RGBA32F texel per piece. An early return leaves the set
            // incomplete, so the next call remakes it whole.
            if (!RemakeTarget(texture, kPieces, 1, GL_RGBA32F)) return false;
        }
        static_assert(kStateTextures == 4, "the simulation writes its four state textures in one draw");
        const RenderTarget* const textures = slot.state;
        if (!CreateMultiTarget(slot.stateOutputs, {&textures[0], &textures[1], &textures[2], &textures[3]}))
            return false;
        if (!RemakeTarget(slot.atlas, kAtlasWidth, kAtlasHeight, GL_RGBA8)) return false;
    }
    for (const PieceSlot& slot : state.pieces.slots) {
        // Clearing starts only after every slot is made, so both slots start at transparent black
        // together.
        for (const RenderTarget& texture : slot.state) ClearTarget(texture);
        ClearTarget(slot.atlas);
    }
    state.pieces.index = 0;
    return true;
}

// Rounds up: a length of 1000 in parts of 16 gives 63.
int CountCovering(int length, int part) { return (length + part - 1) / part; }

// Blocks across the host viewport, from the tile lists' width.
int BlocksAcross(const DebrisState& state) {
    // The tile lists hold kListsPerTile texels per tile across, so dividing gives the tiles
    // across, padding included.
    return CountCovering(state.tiles.width / kListsPerTile, kBlockTiles);
}

void MakeBlockQueries(DebrisState& state) {
    ReleaseBlockQueries(state);
    // One query per block of kBlockTiles × kBlockTiles tiles; the queries are made again whenever
    // the tile lists are remade.
    const int blocks = BlocksAcross(state) * CountCovering(state.tiles.height, kBlockTiles);
    state.blockQueries.resize(static_cast<std::size_t>(blocks));
    glGenQueries(static_cast<GLsizei>(state.blockQueries.size()), state.blockQueries.data());
}

bool EnsureTileLists(DebrisState& state, int viewportWidth, int viewportHeight) {
    if (viewportWidth <= 0 || viewportHeight <= 0 || state.tileSize <= 0) return false;
    const int tilesAcross = CountCovering(viewportWidth, state.tileSize);
    const int tilesDown = CountCovering(viewportHeight, state.tileSize);
    // Tiles across are rounded up to a multiple of kListGroup before being widened by
    // kListsPerTile. With 1000 pixels and tiles of 16, 63 tiles would round up to 64 if kListGroup
    // were 4.
    const int width = CountCovering(tilesAcross, kListGroup) * kListGroup * kListsPerTile;
    if (state.tiles.Exists() && state.tiles.width == width && state.tiles.height == tilesDown &&
        !state.blockQueries.empty()) {
        return true;
    }
    if (!RemakeTarget(state.tiles, width, tilesDown, GL_RGBA32F)) return false;
    MakeBlockQueries(state);
    return true;
}

const Material& RowOf(const FrameInputs& inputs) {
    // An out-of-range material row is clamped to the first or the last row.
    return kMaterials[std::clamp(inputs.materialRow, 0, kMaterialCount - 1)];
}

void SetViewUniforms(ffglex::FFGLShader& p, const FrameInputs& inputs, int tileSize) {
    // The view size comes from the host viewport, not from the effect image.
    p.Set("viewSize", static_cast<float>(inputs.hostViewport[2]), static_cast<float>(inputs.hostViewport[3]));
    p.Set("tileSize", static_cast<float>(tileSize));
}

// Cuts drawing to each block of the tile lists' grid in turn, `side` pixels square from the
// corner x, y.
template <typename Draw>
void ForEachBlock(const DebrisState& state, GLint x, GLint y, GLint side, Draw&& draw) {
    fx::ForEachBlock(state.blockQueries, BlocksAcross(state), x, y, side, std::forward<Draw>(draw));
}

// Runs each block's occlusion query over one fragment per tile of the block, colour writes off.
void MarkBlocksWithPieces(DebrisState& state, const FrameInputs& inputs, GLuint tileLists) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // This viewport gives one pixel per tile, so each block of kBlockTiles pixels covers
    // kBlockTiles tiles; the colour mask stays off until the caller restores it.
    glViewport(inputs.hostViewport[0], inputs.hostViewport[1], state.tiles.width / kListsPerTile,
               state.tiles.height);
    DrawOverBound(
        state.programs.blocks, {{"tileTex", tileLists}}, [](ffglex::FFGLShader&) {},
        [&] {
            ForEachBlock(state, inputs.hostViewport[0], inputs.hostViewport[1], kBlockTiles,
                         [&](GLuint query) {
                             // Each block's query records whether any fragment of the quad, cut to
                             // that block, was drawn.
                             glBeginQuery(GL_ANY_SAMPLES_PASSED, query);
                             inputs.quad->Draw();
                             glEndQuery(GL_ANY_SAMPLES_PASSED);
                         });
        });
}

// Lays the effect image under the pieces by copying it, when it is this frame's target and has
// the viewport's size, into a framebuffer of one sample a pixel: there the composite program would
// give back the image's own bytes, at many times the cost of a copy. False when the composite
// must draw it instead.
bool CopyEffectImage(const DebrisState& state, const FrameInputs& inputs) {
    const RenderTarget& image = state.effectImage.Target();
    const GLint* view = inputs.hostViewport;
    // The copy only works one-to-one, so it needs this frame's pooled image at exactly the
    // viewport's size.
    if (!image.Exists() || inputs.effectImage != image.texture || image.width != view[2] ||
        image.height != view[3]) {
        return false;
    }
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    // A multisampled draw framebuffer rules out the copy, and the composite draws the image
    // instead.
    if (sampleBuffers != 0) return false;
    GLint readFramebuffer = 0;
    // Only the read binding is changed and restored; the blit writes into whatever draw
    // framebuffer the host has bound, at the viewport rectangle.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, image.framebuffer);
    glBlitFramebuffer(0, 0, image.width, image.height, view[0], view[1], view[0] + view[2], view[1] + view[3],
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    return true;
}

}  // namespace

const ShaderTexts& BuiltInShaders() {
    // These names are the ones compile messages give for the built-in texts.
    static const ShaderTexts texts{{"debris_sim_frag.glsl", glsl::debris_sim_frag},
                                   {"debris_render_frag.glsl", glsl::debris_render_frag},
                                   {"debris_atlas_frag.glsl", glsl::debris_atlas_frag},
                                   {"debris_tiles_frag.glsl", glsl::debris_tiles_frag},
                                   {"debris_blocks_frag.glsl", glsl::debris_blocks_frag}};
    return texts;
}

std::string ProgramText(const ShaderFile& file, std::string_view define) {
    // The version line is split off so that it stays first, ahead of the define part and the body.
    const VersionedFile split = SplitVersionLine(file.name, file.text);
    std::vector<ShaderPart> parts;
    if (!define.empty()) parts.push_back({"debris_defines", "#define " + std::string(define) + "\n"});
    parts.push_back(split.body);
    return JoinVersionedParts(split.versionLine, parts);
}

std::string ShapeRenderText(const ShaderFile& render, int shape) {
    // Each shape's render program is its own compile of the same text, with a different
    // DEBRIS_SHAPE value.
    return ProgramText(render, "DEBRIS_SHAPE " + std::to_string(ShapeProgram(shape)));
}

bool SetUp(DebrisState& state, int shape, int renderWidth, int renderHeight, int viewportWidth,
           int viewportHeight, const ShaderTexts& texts) {
    // Each step runs only when the one before it succeeded; the resources already made are kept
    // when a later step fails.
    if (renderWidth <= 0 || renderHeight <= 0) return false;
    if (!EnsurePrograms(state, texts, shape)) return false;
    if (!state.effectImage.Acquire(renderWidth, renderHeight)) return false;
    if (!EnsurePieces(state)) return false;
    if (!EnsureTileLists(state, viewportWidth, viewportHeight)) return false;
    return true;
}

PassConstants AdvanceClock(DebrisState& state, float dt, float aspect) {
    // frameCount is incremented before the seed is taken, so the first frame's seed uses a count
    // of 1, giving 1.61803.
    state.ptime = NextParticleTime(state.ptime, dt);
    state.frameCount += 1;
    return {aspect, state.ptime, SeedForFrame(state.frameCount)};
}

void Simulate(DebrisState& state, const FrameInputs& inputs, const PassConstants& clock) {
    const Material& m = RowOf(inputs);
    // The input collide value is scaled by the material's own factor before it is set as mCollide.
    const float collide = inputs.collide * m.mCollide;
    // All four next state textures are written in one draw through the slot's multi-target,
    // reading the current state.
    DrawPass(*inputs.quad, state.NextOutputs(), state.programs.simulation,
             {{"fxTex", inputs.effectImage},
              {"s0Tex", state.Current(0).texture},
              {"s1Tex", state.Current(1).texture},
              {"s2Tex", state.Current(2).texture},
              {"physTex", inputs.physField},
              {"fieldTex", inputs.maskField},
              {"motionTex", inputs.motionField},
              {"s3Tex", state.Current(3).texture}},
             [&](ffglex::FFGLShader& p) {
                 p.Set("useMotion", inputs.useMotion ? 1.0f : 0.0f);
                 p.Set("mSizeBy", m.mSizeBy);
                 p.Set("mRest", m.mRest);
                 p.Set("mFric", m.mFric);
                 p.Set("mCollide", collide);
                 p.Set("mFloor", inputs.ground);
                 p.Set("dt", inputs.dt);
                 p.Set("amount", inputs.amount);
                 p.Set("inertia", inputs.inertia);
                 p.Set("seed", clock.seed);
                 p.Set("aspect", clock.aspect);
                 p.Set("mG", m.mG);
                 p.Set("mTau", m.mTau);
                 p.Set("mInherit", m.mInherit);
                 p.Set("mPop", m.mPop);
                 p.Set("mSpin", m.mSpin);
                 p.Set("mLife", m.mLife);
                 p.Set("mSizeMin", m.mSizeMin);
                 p.Set("mSizeMax", m.mSizeMax);
                 p.Set("mSpawn", m.mSpawn);
                 p.Set("mDrip", m.mDrip);
                 p.Set("mTurb", m.mTurb);
             });
}

void CaptureAtlas(DebrisState& state, const FrameInputs& inputs, const PassConstants& clock) {
    // The atlas reads the previous atlas and the state just simulated, and writes the other slot's
    // atlas.
    DrawPass(*inputs.quad, state.pieces.other().atlas, state.programs.atlas,
             {{"fxTex", inputs.effectImage},
              {"prevAtlas", state.pieces.current().atlas.texture},
              {"s0Tex", state.Next(0).texture},
              {"s2Tex", state.Next(2).texture}},
             [&](ffglex::FFGLShader& p) { p.Set("aspect", clock.aspect); });
}

void Flip(DebrisState& state) { state.pieces.flip(); }

// What a piece's reach and the extent of its shape depend on: the tile lists and the render must
// agree on it exactly.
void SetReachUniforms(ffglex::FFGLShader& p, const DebrisState& state, const FrameInputs& inputs,
                      const PassConstants& clock, const Material& m) {
    // The tile listing and the render both set these values here, so both work from the same
    // reach.
    SetViewUniforms(p, inputs, state.tileSize);
    p.Set("aspect", clock.aspect);
    p.Set("lastDt", inputs.dt);
    p.Set("mStretch", m.mStretch);
    p.Set("mExpand", m.mExpand);
    p.Set("mFlutA", m.mFlutA);
    p.Set("mFlutW", m.mFlutW);
    p.Set("mLife", m.mLife);
    p.Set("mQuant", m.mQuant);
    p.Set("mShape", m.mShape);
}

void ListPiecesPerTile(DebrisState& state, const FrameInputs& inputs, const PassConstants& clock) {
    const Material& m = RowOf(inputs);
    // This runs after Flip, so the current state here is this frame's simulation result.
    DrawPass(*inputs.quad, state.tiles, state.programs.tiles,
             {{"s0Tex", state.Current(0).texture},
              {"s1Tex", state.Current(1).texture},
              {"s2Tex", state.Current(2).texture},
              {"s3Tex", state.Current(3).texture}},
             [&](ffglex::FFGLShader& p) { SetReachUniforms(p, state, inputs, clock, m); });
}

void DrawPieces(DebrisState& state, ffglex::FFGLShader& render, const FrameInputs& inputs,
                const PassConstants& clock, GLuint tileLists) {
    const Material& m = RowOf(inputs);
    ScissorAndMaskScope keepScissorAndMask;
    if (inputs.blockQueries) {
        glEnable(GL_SCISSOR_TEST);
        MarkBlocksWithPieces(state, inputs, tileLists);
        // Marking turned colour writes off; the caller's mask is restored before anything visible
        // is drawn.
        keepScissorAndMask.RestoreColourMask();
    }
    glViewport(inputs.hostViewport[0], inputs.hostViewport[1], inputs.hostViewport[2],
               inputs.hostViewport[3]);
    // The scissor test is switched off so that the image copy or the composite covers the whole
    // viewport.
    glDisable(GL_SCISSOR_TEST);
    if (!CopyEffectImage(state, inputs)) {
        DrawOverBound(
            state.programs.composite, {{"fxTex", inputs.effectImage}}, [](ffglex::FFGLShader&) {},
            [&] { inputs.quad->Draw(); });
    }
    // Only the blocks whose query passed a fragment run the walks; the whole quad is drawn each
    // time, cut to the block, so every pixel interpolates exactly as in one draw, which is what
    // draws every block when there are no queries.
    DrawOverBound(
        render,
        {{"fxTex", inputs.effectImage},
         {"atlasTex", state.pieces.current().atlas.texture},
         {"s0Tex", state.Current(0).texture},
         {"s1Tex", state.Current(1).texture},
         {"s2Tex", state.Current(2).texture},
         {"s3Tex", state.Current(3).texture},
         {"tileTex", tileLists}},
        [&](ffglex::FFGLShader& p) {
            SetReachUniforms(p, state, inputs, clock, m);
            p.Set("ptime", clock.ptime);
            p.Set("mTwinkle", m.mTwinkle);
            p.Set("mAdditive", m.mAdditive);
        },
        [&] {
            if (!inputs.blockQueries) {
                inputs.quad->Draw();
                return;
            }
            glEnable(GL_SCISSOR_TEST);
            // Blocks here are kBlockTiles × tileSize pixels, the screen size of the blocks that
            // the marking pass measured at one pixel per tile.
            ForEachBlock(state, inputs.hostViewport[0], inputs.hostViewport[1], kBlockTiles * state.tileSize,
                         [&](GLuint query) {
                             // GL_QUERY_WAIT waits for each block's query result, and the draw is
                             // discarded when no sample passed.
                             glBeginConditionalRender(query, GL_QUERY_WAIT);
                             inputs.quad->Draw();
                             glEndConditionalRender();
                         });
        });
}

void RunBlock(DebrisState& state, const FrameInputs& inputs) {
    const RenderTarget& image = state.effectImage.Target();
    // The aspect is taken from the pooled effect image; it falls back to 1.7778 when the height is
    // not positive.
    const PassConstants clock = AdvanceClock(state, inputs.dt, ImageAspect(image.width, image.height));
    Simulate(state, inputs, clock);
    CaptureAtlas(state, inputs, clock);
    Flip(state);
    ListPiecesPerTile(state, inputs, clock);
    // The render program is chosen by the material's shape, not by the shape passed to SetUp.
    DrawPieces(state, state.programs.RenderFor(RowOf(inputs).mShape), inputs, clock, state.tiles.texture);
}

}  // namespace orv::fx::debris
