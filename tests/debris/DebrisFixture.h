// Debris passes driven directly on a headless context: crafted analysis fields and effect
// images, piece states written into the state textures, and the state or the drawn picture
// read back. The GL state contract is checked around every pass the fixture runs.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "DebrisDriver.h"
#include "DebrisMaterials.h"
#include "GLHarness.h"
#include "GLStateContract.h"

namespace debristest {

namespace debris = orv::fx::debris;

// One piece in the layout of the four state textures.
struct Piece {
    float x = 0, y = 0, vx = 0, vy = 0;
    float life = 0, grav = 0, ang = 0, spin = 0;
    float size = 0, sd = 0, spawned = 0, lifeS = 0;
    float z = 0, vz = 0, tilt = 0, tspd = 0;
};

enum class Row { Fragment, Solid, LeafPaper, Water, Viscous, GasFire, Light, Sparks, SandDust, Digital };
const char* RowName(int row);

// The crafted analysis fields of a frame, each fieldSize wide and high.
struct Fields {
    testgl::Texture mask;
    testgl::Texture phys;
    testgl::Texture motion;
    testgl::Texture image;  // the effect image
};

class DebrisTest : public ::testing::Test {
protected:
    static constexpr int kFieldWidth = 48;
    static constexpr int kFieldHeight = 27;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static testgl::GLHarness& gl() { return *harness_; }

    // Set-up at this render size and host viewport, with the render program of the row's shape.
    bool Prepare(int width = 64, int height = 36, Row row = Row::Sparks);
    debris::FrameInputs Inputs(const Fields& fields, Row row) const;

    void WritePieces(int slot, const std::vector<Piece>& pieces);
    std::vector<Piece> ReadPieces() const;
    // One simulated frame: clock, the simulation, the atlas and the flip.
    std::vector<Piece> Step(const debris::FrameInputs& inputs);
    // Pieces placed as if born in this frame, so the atlas captures them, and made current.
    void Place(const debris::FrameInputs& inputs, const std::vector<Piece>& pieces);
    // The render pass over a width x height viewport: as a frame draws it, through the tile lists
    // with the shape's own program; or walking every piece with the general program, which reads
    // the shape from its uniform. A host may place the viewport at `origin` in a larger
    // framebuffer; the image returned is the viewport's part.
    enum class Walk { TileLists, EveryPieceGeneral };
    testgl::FloatImage Render(const debris::FrameInputs& inputs, int width, int height,
                              Walk walk = Walk::TileLists, std::array<int, 2> origin = {0, 0});

    debris::DebrisState state_;
    float ptime_ = 0.0f;

private:
    void CheckContract(const char* what);

    static inline std::unique_ptr<testgl::GLHarness> harness_;
    static inline std::string createError_;
    ffglex::FFGLScreenQuad quad_;
    ffglex::FFGLShader generalRender_;
    host::GLContractCheck contract_;
    std::vector<std::string> violations_;
};

}  // namespace debristest
