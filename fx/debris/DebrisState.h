// Everything the debris system of one instance keeps from frame to frame: its programs, the
// piece state and atlas pairs, the per-tile piece lists, the effect image target, its counters
// and sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "PingPong.h"
#include "RenderTarget.h"
#include "TargetPool.h"
#include "ffglex/FFGLShader.h"

namespace orv::fx::debris {

constexpr int kPieces = 96;
constexpr int kStateTextures = 4;  // s0Tex to s3Tex, one texel per piece
constexpr int kAtlasWidth = 384;   // 12 cells of 32 texels
constexpr int kAtlasHeight = 256;  // 8 cells of 32 texels
constexpr int kTileSize = 32;      // output pixels per side of one culling tile
constexpr int kListsPerTile = 2;   // pieces to draw, then pieces that may cast a floor shadow
// Tiles whose lists lie side by side in a row of the tile lists: their lists of pieces to draw,
// then their shadow lists. llvmpipe shades a fragment block four wide and leaves a loop only when
// all of the block has, and a shadow list above the floor is empty at once.
constexpr int kListGroup = 4;
constexpr int kBlockTiles = 4;     // tiles per side of a block, which the render draws or skips whole
constexpr int kShapePrograms = 9;  // shapes 0 to 8; any other shape draws as shape 8

// The render program that draws `shape`.
constexpr int ShapeProgram(int shape) {
    return shape >= 0 && shape < kShapePrograms ? shape : kShapePrograms - 1;
}

struct DebrisPrograms {
    ffglex::FFGLShader simulation;
    // One per shape, each built with its shape fixed; made when a material of that shape first runs.
    ffglex::FFGLShader render[kShapePrograms];
    ffglex::FFGLShader atlas;
    ffglex::FFGLShader tiles;
    ffglex::FFGLShader composite;  // the render's composite alone, for blocks without pieces
    ffglex::FFGLShader blocks;     // marks the blocks with pieces, inside occlusion queries

    ffglex::FFGLShader& RenderFor(int shape) { return render[ShapeProgram(shape)]; }
    bool ReadyFor(int shape) const {
        return simulation.IsReady() && render[ShapeProgram(shape)].IsReady() && atlas.IsReady() &&
               tiles.IsReady() && composite.IsReady() && blocks.IsReady();
    }
    bool AnyReady() const;
    void ReleaseAll();
};

// The piece state of one frame: one texel per piece in each state texture, and the atlas of
// picture cells the pieces carry.
struct PieceSlot {
    RenderTarget state[kStateTextures];
    MultiTarget stateOutputs;  // the four state textures as attachments 0 to 3, for the simulation
    RenderTarget atlas;
};

struct DebrisState {
    DebrisPrograms programs;
    // A frame reads the current slot, writes the other and flips.
    PingPong<PieceSlot> pieces;
    RenderTarget tiles;                // kListsPerTile texels per tile of the host viewport, in groups
    std::vector<GLuint> blockQueries;  // one per block of the tile lists' grid, row by row
    int tileSize = kTileSize;  // tests set smaller tiles, where a list that misses a piece shows sooner
    PoolHandle effectImage;    // receives the main pass while debris is on

    std::uint64_t frameCount = 0;  // debris frames only
    float ptime = 0.0f;            // particle clock, seconds, wraps at 4096
    bool compileFailed = false;    // debris stays off until the next GL initialisation

    const RenderTarget& Current(int texture) const { return pieces.current().state[texture]; }
    const RenderTarget& Next(int texture) const { return pieces.other().state[texture]; }
    const MultiTarget& NextOutputs() const { return pieces.other().stateOutputs; }
};

// Deletes the block queries.
void ReleaseBlockQueries(DebrisState& state);

// Releases programs, textures, queries and the pool handle and forgets sizes, counters and the
// compile-failure flag: the next GL initialisation starts with every piece dead.
void ReleaseDebrisGL(DebrisState& state);

// Hands the framebuffers and block queries made on `from` over for deletion there and, when
// `remake`, gives the piece, atlas and tile-list targets framebuffers on the current context;
// the block queries are made again with the tile lists.
void MoveDebrisContextObjects(DebrisState& state, void* from, bool remake);

// True when no program, texture, query or pool handle is held.
bool NothingHeld(const DebrisState& state);

}  // namespace orv::fx::debris
