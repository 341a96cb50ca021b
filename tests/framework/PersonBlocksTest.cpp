// The main pass drawn only in the blocks where the person can show: the bytes of an effect that
// keeps its promise are those of the whole draw, and blocks are skipped exactly where, and only
// when, the input's alpha is zero throughout.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "InProcessHost.h"
#include "PersonBlocks.h"

namespace {

using namespace orv::test;

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

struct Setting {
    const char* name;
    float value;
};

void SetAll(ProbeEffect* effect, const std::vector<Setting>& settings) {
    for (const Setting& s : settings) effect->FindParam(s.name)->SetValue(s.value);
}

// Keeps the promise: scaled by the mask, so transparent black where the picture's alpha is 0.
// Its derivative and position terms change with every pixel, so a block drawn apart from the
// others, or not at all, shows.
const char* kMaskedProbe =
    "void main() {\n"
    "    vec2 uv = i_uv / maxUV;\n"
    "    vec4 c = vec4(fract(uv * 23.0), fwidth(uv.x) * 40.0 + 0.2 * bodyVel(uv).x, 1.0);\n"
    "    fragColor = safePM(c * maskAt(uv) + srcPM(uv) * 0.3);\n"
    "}\n";

// Breaks the promise on purpose: paints everywhere, so the blocks the pipeline skipped stay clear.
const char* kPaintEverywhere = "void main() { fragColor = vec4(0.5) + 0.0 * bodyVel(vec2(0.5)).xxxx; }\n";

// A disc inside the first block column, and lone opaque pixels in the picture (200 x 150,
// stretched over 320 x 180) on texel columns 79 and 159. Output pixels 128 and 256, the first of
// block columns 1 and 2, read those texels with weight 0.19, while the blocks' own share of the
// picture starts at texels 80 and 160; each speck is alone in its block.
host::Picture DiscAndSpecks() {
    host::Picture picture = host::Picture::Blank(200, 150);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const float u = (x + 0.5f) / picture.width - 0.15f;
            const float v = (y + 0.5f) / picture.height - 0.5f;
            if (u * u + v * v > 0.01f) continue;
            std::uint8_t* p = picture.Pixel(x, y);
            p[0] = p[3] = 255;
            p[1] = static_cast<std::uint8_t>(37 * x);
        }
    }
    for (const auto& speck : {std::array<std::uint32_t, 2>{79, 20}, {159, 130}, {199, 0}}) {
        std::uint8_t* p = picture.Pixel(speck[0], speck[1]);
        p[0] = p[3] = 255;
    }
    return picture;
}

host::Picture Render(InProcessHost& host, const ProbeRecipe& recipe, const std::vector<Setting>& settings,
                     const host::Picture& input, std::size_t* queries) {
    SetNextProbe(recipe);
    ProbeEffect* effect = host.Instantiate();
    EXPECT_NE(effect, nullptr);
    if (effect == nullptr) return {};
    SetAll(effect, settings);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(host.Frame(effect, input, i / 60.0), FF_SUCCESS);
    *queries = effect->GetPipelineState().personBlocks.queries.size();
    host::Picture output = host.ReadOutput();
    host.Deinstantiate(effect);
    return output;
}

TEST(PersonBlocks, SkippingBlocksWithoutThePersonChangesNoByte) {
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    const host::Picture input = DiscAndSpecks();
    const std::vector<std::vector<Setting>> cases = {
        {}, {{"Mask_Source", 1.0f}, {"Luma_Key", 0.3f}}, {{"Render_Scale", 3.0f}}, {{"Render_Scale", 2.0f}}};
    for (const auto& settings : cases) {
        SCOPED_TRACE(testing::Message() << "settings " << settings.size() << ", first "
                                        << (settings.empty() ? "-" : settings[0].name));
        ProbeRecipe recipe{kMaskedProbe};
        std::size_t wholeQueries = 0;
        const host::Picture whole = Render(host, recipe, settings, input, &wholeQueries);
        recipe.onlyOverPerson = true;
        std::size_t blockQueries = 0;
        const host::Picture blocks = Render(host, recipe, settings, input, &blockQueries);
        EXPECT_EQ(wholeQueries, 0u);
        EXPECT_GT(blockQueries, 0u);
        EXPECT_EQ(whole.rgba, blocks.rgba);
    }
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

// One opaque pixel in the middle of block column 1, block row 0 (which is rows 0-127 counted from
// the bottom, so 52-179 from the top): only that block is drawn.
TEST(PersonBlocks, OnlyBlocksWhereThePictureHasAlphaAreDrawnAndOnlyWhenTheSettingsAllow) {
    static_assert(orv::fx::kPersonBlockPixels == 128, "the expected block below is 128 pixels wide");
    InProcessHost host(kWidth, kHeight);
    ASSERT_TRUE(host.Ready());
    host::Picture input = host::Picture::Blank(kWidth, kHeight);
    input.Pixel(192, 90)[3] = 255;

    struct Case {
        std::vector<Setting> settings;
        bool make3D;
        bool skips;
    };
    const Case cases[] = {
        {{}, false, true},
        {{{"Mask_Source", 1.0f}, {"Luma_Key", 0.0f}}, false, true},
        {{{"Scope", 0.0f}}, false, false},
        {{{"Edge_Smooth", 0.0f}}, false, false},                      // the host's texture, read as it is
        {{{"Motion_Mode", 1.0f}, {"Motion", 0.002f}}, false, false},  // still parts nearly all effect
        {{{"Motion_Mode", 1.0f}, {"Motion", 0.0f}}, false, true},
        {{{"Studio_3D", 0.5f}}, true, false},
        {{{"Studio_3D", 0.001f}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ProbeRecipe recipe{kPaintEverywhere};
        recipe.onlyOverPerson = true;
        recipe.make3D = c.make3D;
        std::size_t queries = 0;
        const host::Picture output = Render(host, recipe, c.settings, input, &queries);
        std::size_t painted = 0;
        std::size_t paintedOutsideColumn = 0;
        std::size_t clearInsideBlock = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const bool isPainted = output.Pixel(x, y)[3] != 0;
                const bool inColumn = x >= 128 && x < 256;
                painted += isPainted ? 1 : 0;
                paintedOutsideColumn += isPainted && !inColumn ? 1 : 0;
                clearInsideBlock += !isPainted && inColumn && y >= 52 && y < 128 ? 1 : 0;
            }
        }
        if (c.skips) {
            EXPECT_EQ(painted, 128u * 128u);
            EXPECT_EQ(paintedOutsideColumn, 0u);
            EXPECT_EQ(clearInsideBlock, 0u);
        } else {
            EXPECT_EQ(painted, std::size_t{kWidth} * kHeight);
        }
    }
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

}  // namespace
