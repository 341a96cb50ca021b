/*
 * Implements the debris fixture's drivers over one headless context shared by the whole suite.
 * Each test gets its own screen quad. Every pass the fixture runs is bracketed by a contract
 * capture before it and a check after it. Violations are gathered and reported only in TearDown,
 * once all GL objects are released. Piece states go into the state textures as four RGBA texels
 * per piece, and come back from the current slot. Render draws into a scratch target and returns
 * only the viewport's crop of it.
 */
#include "DebrisFixture.h"

#include "FieldShaders.h"
#include "RenderTarget.h"
#include "ffglex/ScopedBindings.h"

namespace debristest {

// Any row outside 0..kMaterialCount-1 names itself "?" instead of indexing past the table.
const char* RowName(int row) {
    static const char* const kNames[] = {"Fragment", "Solid", "Leaf Paper", "Water",     "Viscous",
                                         "Gas Fire", "Light", "Sparks",     "Sand Dust", "Digital"};
    return row >= 0 && row < debris::kMaterialCount ? kNames[row] : "?";
}

// The harness is made once per suite. If creation fails, createError_ keeps the reason, and every
// SetUp then stops with it.
void DebrisTest::SetUpTestSuite() { harness_ = testgl::GLHarness::Create(&createError_); }

void DebrisTest::TearDownTestSuite() { harness_.reset(); }

void DebrisTest::SetUp() {
    ASSERT_TRUE(harness_) << createError_;
    // The quad's GL objects belong to the current context, so the context is made current before
    // the quad is initialised.
    ASSERT_TRUE(harness_->Context().MakeCurrent());
    ASSERT_TRUE(quad_.Initialise());
}

void DebrisTest::TearDown() {
    // Releasing the state is itself checked against the contract. Violations become failures only
    // at the end, after the general program and the quad are freed too.
    contract_.CaptureBefore();
    debris::ReleaseDebrisGL(state_);
    CheckContract("release");
    generalRender_.FreeGLResources();
    quad_.Release();
    for (const std::string& violation : violations_) ADD_FAILURE() << violation;
}

void DebrisTest::CheckContract(const char* what) { contract_.CheckAfter(what, &violations_); }

bool DebrisTest::Prepare(int width, int height, Row row) {
    contract_.CaptureBefore();
    // Both the render size and the host viewport are width by height.
    const bool ready =
        debris::SetUp(state_, debris::kMaterials[static_cast<int>(row)].mShape, width, height, width, height);
    CheckContract("set-up");
    return ready;
}

debris::FrameInputs DebrisTest::Inputs(const Fields& fields, Row row) const {
    debris::FrameInputs inputs;
    inputs.effectImage = fields.image.name;
    inputs.maskField = fields.mask.name;
    inputs.physField = fields.phys.name;
    inputs.motionField = fields.motion.name;
    inputs.useMotion = true;
    inputs.amount = 1.0f;
    inputs.materialRow = static_cast<int>(row);
    inputs.quad = &quad_;
    return inputs;
}

// Texture t, texel i holds floats t*4 to t*4+3 of piece i. For example, texture 1 gets life, grav,
// ang and spin. Pieces past kPieces are dropped, and any texel not given a piece stays zero, so
// that piece has no life.
void DebrisTest::WritePieces(int slot, const std::vector<Piece>& pieces) {
    std::array<std::vector<float>, debris::kStateTextures> texels;
    for (auto& t : texels) t.assign(debris::kPieces * 4, 0.0f);
    for (size_t i = 0; i < pieces.size() && i < static_cast<size_t>(debris::kPieces); ++i) {
        const float* p = &pieces[i].x;
        for (int t = 0; t < debris::kStateTextures; ++t) {
            for (int c = 0; c < 4; ++c) texels[t][i * 4 + c] = p[t * 4 + c];
        }
    }
    for (int t = 0; t < debris::kStateTextures; ++t) {
        glBindTexture(GL_TEXTURE_2D, state_.pieces.slots[slot].state[t].texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, debris::kPieces, 1, GL_RGBA, GL_FLOAT, texels[t].data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Reads the slot Current reports, which after a Flip is the one just written.
std::vector<Piece> DebrisTest::ReadPieces() const {
    std::vector<Piece> pieces(debris::kPieces);
    for (int t = 0; t < debris::kStateTextures; ++t) {
        const auto image = harness_->Read({state_.Current(t).texture, debris::kPieces, 1});
        for (int i = 0; i < debris::kPieces; ++i) {
            float* p = &pieces[i].x;
            for (int c = 0; c < 4; ++c) p[t * 4 + c] = image.at(i, 0, c);
        }
    }
    return pieces;
}

std::vector<Piece> DebrisTest::Step(const debris::FrameInputs& inputs) {
    // A 1x1 viewport stands in for the host's. Setting it again after the passes lets the contract
    // compare the same viewport it captured.
    glViewport(0, 0, 1, 1);
    contract_.CaptureBefore();
    const debris::PassConstants clock = debris::AdvanceClock(state_, inputs.dt, 16.0f / 9.0f);
    debris::Simulate(state_, inputs, clock);
    debris::CaptureAtlas(state_, inputs, clock);
    debris::Flip(state_);
    // The offscreen passes leave their viewport; the block ends at the host's, as done here.
    glViewport(0, 0, 1, 1);
    CheckContract("simulation");
    return ReadPieces();
}

void DebrisTest::Place(const debris::FrameInputs& inputs, const std::vector<Piece>& pieces) {
    std::vector<Piece> born = pieces;
    // Marking every piece as spawned makes the atlas capture it. The pieces go into the slot that
    // is not current, and the Flip below makes that slot current.
    for (Piece& p : born) p.spawned = 1.0f;
    WritePieces(state_.pieces.index ^ 1, born);
    glViewport(0, 0, 1, 1);
    contract_.CaptureBefore();
    debris::CaptureAtlas(state_, inputs, {16.0f / 9.0f, ptime_, 1.0f});
    debris::Flip(state_);
    glViewport(0, 0, 1, 1);
    CheckContract("atlas");
}

testgl::FloatImage DebrisTest::Render(const debris::FrameInputs& frame, int width, int height, Walk walk,
                                      std::array<int, 2> origin) {
    debris::FrameInputs inputs = frame;
    inputs.hostViewport[0] = origin[0];
    inputs.hostViewport[1] = origin[1];
    inputs.hostViewport[2] = width;
    inputs.hostViewport[3] = height;
    // The target is enlarged by the origin so that the viewport can sit at `origin` inside it.
    const int targetWidth = origin[0] + width;
    const int targetHeight = origin[1] + height;
    orv::fx::RenderTarget out;
    EXPECT_TRUE(orv::fx::CreateTarget(out, targetWidth, targetHeight, GL_RGBA32F));
    const bool tiles = walk == Walk::TileLists;
    // Every piece in both lists of every tile: the walk over all 96 pieces in index order.
    const auto everyPiece = harness_->Fill(state_.tiles.width, state_.tiles.height, 16777215.0f, 16777215.0f,
                                           16777215.0f, 16777215.0f);
    // The general render program is compiled once per test and then reused on later
    // EveryPieceGeneral calls.
    if (!tiles && !generalRender_.IsReady()) {
        EXPECT_TRUE(generalRender_.Compile(std::string(orv::glsl::fullscreen_vert),
                                           debris::ProgramText(debris::BuiltInShaders().render)));
    }
    const debris::PassConstants clock{16.0f / 9.0f, ptime_, 1.0f};
    {
        ffglex::ScopedFBOBinding framebuffer(out.framebuffer);
        glViewport(origin[0], origin[1], width, height);
        contract_.CaptureBefore();
        if (tiles) debris::ListPiecesPerTile(state_, inputs, clock);
        // Listing the pieces per tile may leave its own viewport, so the host's viewport is set
        // again before drawing.
        glViewport(origin[0], origin[1], width, height);
        const int shape = debris::kMaterials[inputs.materialRow].mShape;
        debris::DrawPieces(state_, tiles ? state_.programs.RenderFor(shape) : generalRender_, inputs, clock,
                           tiles ? state_.tiles.texture : everyPiece.name);
        CheckContract("render");
    }
    const auto whole = harness_->Read({out.texture, targetWidth, targetHeight});
    orv::fx::ReleaseTarget(out);
    testgl::FloatImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        // Each viewport row starts at ((y + origin y) * targetWidth + origin x) * 4 floats. With
        // origin {37, 21} and width 160, targetWidth is 197, so row 0 starts at (21*197+37)*4 =
        // 16696.
        const auto row =
            whole.rgba.begin() + (static_cast<std::ptrdiff_t>(y + origin[1]) * targetWidth + origin[0]) * 4;
        image.rgba.insert(image.rgba.end(), row, row + static_cast<std::ptrdiff_t>(width) * 4);
    }
    return image;
}

}  // namespace debristest
