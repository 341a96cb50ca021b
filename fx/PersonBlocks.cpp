/*
 * Draws the main pass only in the 128-pixel blocks where a marker program leaves a fragment. The
 * constructor makes or reuses one occlusion query per block, clears the viewport, and runs the
 * marker on a viewport shrunk so that one fragment covers a 16-pixel cell. Draw then repeats the
 * quad once per block under conditional render. Both walks hand ForEachBlock the same queries and
 * grid, so a block's query in marking is its query in drawing.
 */
#include "PersonBlocks.h"

#include "BoundTextures.h"
#include "PassDraw.h"
#include "ffglex/ScopedBindings.h"

namespace orv::fx {
namespace {

// Ceiling division: a 1000-pixel side in 128-pixel blocks gives (1000 + 127) / 128 = 8, with the
// last block partly outside.
int CountCovering(int length, int part) { return (length + part - 1) / part; }

void EnsureQueries(PersonBlocks& blocks, int across, int down) {
    const std::size_t count = static_cast<std::size_t>(across) * static_cast<std::size_t>(down);
    // The queries are kept while the grid matches; a change of height alone changes the count and
    // remakes them too.
    if (blocks.across == across && blocks.queries.size() == count) return;
    // The old names are deleted first, so a resize never leaks queries.
    ReleasePersonBlocks(blocks);
    blocks.queries.resize(count);
    glGenQueries(static_cast<GLsizei>(count), blocks.queries.data());
    blocks.across = across;
}

// Pixels the main pass would not draw over must read as its program's output there.
void ClearViewport(const GLint viewport[4]) {
    GLfloat clearColour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    // The scissor limits the clear to the viewport and is left on; the host's scissor comes back
    // through PersonBlockDraw's scope.
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

void MarkBlocks(const PersonBlocks& blocks, ffglex::FFGLShader& marker, const ffglex::FFGLScreenQuad& quad,
                const PersonBlockInputs& inputs) {
    const GLint* viewport = inputs.viewport;
    // Colour writes stay off while marking, so only the queries see the marker's fragments.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // A 1920 x 1080 viewport is marked with 120 x 68 fragments, starting from the same corner.
    glViewport(viewport[0], viewport[1], CountCovering(viewport[2], kPersonCellPixels),
               CountCovering(viewport[3], kPersonCellPixels));
    ffglex::ScopedShaderBinding use(marker.GetGLID());
    BoundTextures bound;
    bound.Bind(marker, 0, "inputTexture", inputs.inputTexture);
    marker.Set("maxUV", inputs.maxU, inputs.maxV);
    marker.Set("viewSize", static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    marker.Set("cellOrigin", static_cast<float>(viewport[0]), static_cast<float>(viewport[1]));
    marker.Set("cellPixels", static_cast<float>(kPersonCellPixels));
    // 8 cells per block here, against 128 pixels per block in Draw, so both walks cover the same
    // blocks.
    constexpr GLint kCellsPerBlock = kPersonBlockPixels / kPersonCellPixels;
    ForEachBlock(blocks.queries, blocks.across, viewport[0], viewport[1], kCellsPerBlock, [&](GLuint query) {
        glBeginQuery(GL_ANY_SAMPLES_PASSED, query);
        DrawQuad(quad);
        glEndQuery(GL_ANY_SAMPLES_PASSED);
    });
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

}  // namespace

void ReleasePersonBlocks(PersonBlocks& blocks) {
    if (!blocks.queries.empty())
        glDeleteQueries(static_cast<GLsizei>(blocks.queries.size()), blocks.queries.data());
    blocks.queries.clear();
    blocks.across = 0;
}

PersonBlockDraw::PersonBlockDraw(PersonBlocks& blocks, ffglex::FFGLShader& marker,
                                 const ffglex::FFGLScreenQuad& quad, const PersonBlockInputs& inputs)
    : blocks_(blocks), quad_(quad), inputs_(inputs) {
    EnsureQueries(blocks, CountCovering(inputs.viewport[2], kPersonBlockPixels),
                  CountCovering(inputs.viewport[3], kPersonBlockPixels));
    ClearViewport(inputs.viewport);
    MarkBlocks(blocks, marker, quad, inputs);
    keepScissorAndMask_.RestoreColourMask();
}

// The whole quad is drawn each time, cut to the block, so every pixel interpolates exactly as in
// one draw.
void PersonBlockDraw::Draw() const {
    ForEachBlock(blocks_.queries, blocks_.across, inputs_.viewport[0], inputs_.viewport[1],
                 kPersonBlockPixels, [&](GLuint query) {
                     // Waits for the query's result; a block whose marking passed no sample is
                     // skipped and keeps the cleared transparent black.
                     glBeginConditionalRender(query, GL_QUERY_WAIT);
                     DrawQuad(quad_);
                     glEndConditionalRender();
                 });
}

}  // namespace orv::fx
