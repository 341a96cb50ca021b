/*
 * Tests the host's GL texture helpers inside a test GL context. Input textures are made from
 * pictures and may sit in a larger hardware allocation, with the picture in the corner at GL row 0
 * and zeros around it. Output targets, a framebuffer with its texture, can be cleared and read
 * back as bytes or floats with GL's bottom row first. A GL state snapshot taken before and after
 * the helpers run must show no change. A table of bad requests checks that each helper fails with
 * a message naming the cause, and the release calls must zero the handles they free.
 */
#include <GL/glew.h>

#include <functional>

#include "GLStateSnapshot.h"
#include "GLTestContext.h"
#include "InputTexture.h"
#include "OutputTarget.h"

namespace {

// Distinct bytes everywhere, so a swapped row, column or channel shows.
host::Picture Pattern(std::uint32_t width, std::uint32_t height) {
    // Red grows with x, green with y, blue with both, and alpha falls with both; for example pixel
    // (2, 1) is 35, 31, 20, 252.
    host::Picture picture = host::Picture::Blank(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = picture.Pixel(x, y);
            pixel[0] = std::uint8_t(1 + x * 17);
            pixel[1] = std::uint8_t(2 + y * 29);
            pixel[2] = std::uint8_t(3 + x * 5 + y * 7);
            pixel[3] = std::uint8_t(255 - x - y);
        }
    }
    return picture;
}

std::vector<std::uint8_t> ReadWholeTexture(GLuint texture, std::uint32_t width, std::uint32_t height) {
    // Filled with 0xAB, so any byte GL does not write stands out against the expected zero
    // padding.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 0xAB);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Reads the whole level-0 allocation, padding included. With 4-byte pixels each row is a
    // multiple of the default pack alignment, so rows come back tightly packed.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

using TextureTest = GLTest;

TEST_F(TextureTest, PictureFillsTheCornerOfItsHardwareAllocation) {
    struct Case {
        std::uint32_t width, height, hardwareWidth, hardwareHeight;
    };
    // A hardware size of 0 × 0 means the picture's own size, and 7 × 9 pads only in height.
    for (const Case& c : {Case{5, 3, 0, 0}, Case{5, 3, 8, 4}, Case{1, 1, 16, 16}, Case{7, 5, 7, 9}}) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " in " << c.hardwareWidth << "x" << c.hardwareHeight);
        const host::Picture picture = Pattern(c.width, c.height);
        host::InputTexture texture;
        std::string error;
        ASSERT_TRUE(host::CreateInputTexture(picture, c.hardwareWidth, c.hardwareHeight, &texture, &error))
            << error;
        // Zero hardware sides fall back to the picture's sides, so 5 × 3 in 0 × 0 gives a 5 × 3
        // allocation.
        const std::uint32_t hardwareWidth = c.hardwareWidth ? c.hardwareWidth : c.width;
        const std::uint32_t hardwareHeight = c.hardwareHeight ? c.hardwareHeight : c.height;
        // The FFGL description carries both the visible size and the allocated size, along with
        // the GL handle.
        const FFGLTextureStruct description = texture.Description();
        EXPECT_EQ(description.Width, c.width);
        EXPECT_EQ(description.Height, c.height);
        EXPECT_EQ(description.HardwareWidth, hardwareWidth);
        EXPECT_EQ(description.HardwareHeight, hardwareHeight);
        EXPECT_EQ(description.Handle, texture.texture);

        const std::vector<std::uint8_t> stored =
            ReadWholeTexture(texture.texture, hardwareWidth, hardwareHeight);
        for (std::uint32_t y = 0; y < hardwareHeight; ++y) {
            for (std::uint32_t x = 0; x < hardwareWidth; ++x) {
                // GL returns rows from y = 0 upward, in the same order as Picture::Pixel, so no
                // flip is applied; texels outside the picture must be zero.
                const std::uint8_t* actual = &stored[(std::size_t(y) * hardwareWidth + x) * 4];
                const bool inside = x < c.width && y < c.height;
                for (int channel = 0; channel < 4; ++channel) {
                    const std::uint8_t expected = inside ? picture.Pixel(x, y)[channel] : 0;
                    ASSERT_EQ(actual[channel], expected)
                        << "pixel " << x << ", " << y << " channel " << channel;
                }
            }
        }
        host::ReleaseInputTexture(&texture);
        EXPECT_EQ(texture.texture, 0u);
    }
}

TEST_F(TextureTest, UpdateReplacesThePictureAndKeepsThePadding) {
    host::InputTexture texture;
    std::string error;
    // Created from a blank 3 × 2 picture in a 4 × 4 allocation, then overwritten by the update.
    ASSERT_TRUE(host::CreateInputTexture(host::Picture::Blank(3, 2), 4, 4, &texture, &error)) << error;
    const host::Picture picture = Pattern(3, 2);
    ASSERT_TRUE(host::UpdateInputTexture(texture, picture, &error)) << error;
    const std::vector<std::uint8_t> stored = ReadWholeTexture(texture.texture, 4, 4);
    EXPECT_EQ(stored[0], picture.Pixel(0, 0)[0]);
    // The index is (row × 4 + column) × 4 + channel. Here it picks the green of texel (2, 1), and
    // then the alpha of the last texel, which must still be zero padding.
    EXPECT_EQ(stored[(1 * 4 + 2) * 4 + 1], picture.Pixel(2, 1)[1]);
    EXPECT_EQ(stored[(3 * 4 + 3) * 4 + 3], 0);
    host::ReleaseInputTexture(&texture);
}

TEST_F(TextureTest, OutputReadBackStartsWithTheBottomRow) {
    host::OutputTarget target;
    std::string error;
    ASSERT_TRUE(host::CreateOutputTarget(4, 3, &target, &error)) << error;
    host::Picture cleared;
    ASSERT_TRUE(host::ReadOutputRGBA8(target, &cleared, &error)) << error;
    EXPECT_EQ(cleared.rgba, host::Picture::Blank(4, 3).rgba) << "a new target starts transparent black";

    // Paint only GL's bottom row (window y = 0) white.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    // The scissor limits the clear to the one row at window y = 0. The clear colour and scissor
    // are reset afterward, so later steps start from the defaults.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 4, 1);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    host::Picture picture;
    ASSERT_TRUE(host::ReadOutputRGBA8(target, &picture, &error)) << error;
    ASSERT_EQ(picture.width, 4u);
    ASSERT_EQ(picture.height, 3u);
    for (std::uint32_t x = 0; x < 4; ++x) {
        // Output row 0 is GL's row 0, with no flip, so the white row appears at y = 0 and the top
        // row stays clear.
        EXPECT_EQ(picture.Pixel(x, 0)[3], 255) << "row 0 is the bottom row";
        EXPECT_EQ(picture.Pixel(x, 2)[3], 0);
    }
    host::ReleaseOutputTarget(&target);
    EXPECT_EQ(target.framebuffer, 0u);
    EXPECT_EQ(target.texture, 0u);
}

TEST_F(TextureTest, FloatReadBackMatchesTheStoredBytes) {
    host::OutputTarget target;
    std::string error;
    ASSERT_TRUE(host::CreateOutputTarget(2, 2, &target, &error)) << error;
    // The values are stored as 8-bit bytes, so the floats read back must equal those bytes over
    // 255 and lie within one step of what was asked.
    host::ClearOutputTarget(target, 0.25f, 0.5f, 0.75f, 1.0f);
    host::Picture bytes;
    std::vector<float> floats;
    ASSERT_TRUE(host::ReadOutputRGBA8(target, &bytes, &error)) << error;
    ASSERT_TRUE(host::ReadOutputFloats(target, &floats, &error)) << error;
    ASSERT_EQ(floats.size(), bytes.rgba.size());
    for (std::size_t i = 0; i < floats.size(); ++i) EXPECT_FLOAT_EQ(floats[i], bytes.rgba[i] / 255.0f) << i;
    EXPECT_NEAR(floats[0], 0.25f, 1.0f / 255);
    EXPECT_NEAR(floats[2], 0.75f, 1.0f / 255);
    host::ReleaseOutputTarget(&target);
}

// The host's own GL work runs between plug-in calls, so it must neither depend on nor disturb
// whatever the caller has set.
TEST_F(TextureTest, HostTextureWorkLeavesTheCallersStateAlone) {
    // Sets up a busy caller state: a texture bound on two units with unit 0 active, a framebuffer
    // and an unpack buffer bound, odd pack and unpack settings, a colour mask and a 1 × 1 scissor.
    GLuint callerTexture = 0, callerFramebuffer = 0, callerBuffer = 0;
    glGenTextures(1, &callerTexture);
    glGenFramebuffers(1, &callerFramebuffer);
    glGenBuffers(1, &callerBuffer);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, callerTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, callerTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, callerFramebuffer);
    // While a buffer is bound here, GL treats an upload's data pointer as an offset into that
    // buffer, so the host's uploads must still take the picture's bytes.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, callerBuffer);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 7);
    // Only green and alpha are writable, so a clear under this mask would leave red unchanged.
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    // Taken after the caller's state is set, so any difference afterward comes from the helpers.
    const host::GLStateSnapshot before = host::GLStateSnapshot::Current();

    std::string error;
    host::InputTexture input;
    host::OutputTarget output;
    const host::Picture picture = Pattern(6, 5);
    ASSERT_TRUE(host::CreateInputTexture(picture, 8, 8, &input, &error)) << error;
    ASSERT_TRUE(host::UpdateInputTexture(input, picture, &error)) << error;
    ASSERT_TRUE(host::CreateOutputTarget(6, 5, &output, &error)) << error;
    host::ClearOutputTarget(output, 1, 0, 0, 1);
    host::Picture readBack;
    ASSERT_TRUE(host::ReadOutputRGBA8(output, &readBack, &error)) << error;

    // The snapshot differences come as a list of strings, and an empty list means every compared
    // value is unchanged.
    EXPECT_EQ(host::GLStateDifferences(before, host::GLStateSnapshot::Current()), std::vector<std::string>{});
    // The pack and unpack settings are also read back directly and must keep the caller's values.
    GLint unpackAlignment = 0, packRowLength = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &packRowLength);
    EXPECT_EQ(unpackAlignment, 1);
    EXPECT_EQ(packRowLength, 7);
    // Masks and scissor did not limit the host's clear, nor the caller's pixel store its read.
    for (std::uint32_t y = 0; y < 5; ++y) {
        for (std::uint32_t x = 0; x < 6; ++x) {
            // Red 255 over the whole 6 × 5 area means the clear wrote past the mask and scissor,
            // and the read used rows of 6 pixels rather than the caller's row length of 7.
            ASSERT_EQ(readBack.Pixel(x, y)[0], 255) << x << ", " << y;
            ASSERT_EQ(readBack.Pixel(x, y)[3], 255) << x << ", " << y;
        }
    }

    // Returns the context to GL defaults and deletes the caller's objects, so later tests in the
    // same context start from the defaults.
    host::ReleaseInputTexture(&input);
    host::ReleaseOutputTarget(&output);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &callerTexture);
    glDeleteFramebuffers(1, &callerFramebuffer);
    glDeleteBuffers(1, &callerBuffer);
}

TEST_F(TextureTest, BadRequestsFailWithAReason) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    // One past the context's limit, so any side of this size must be refused.
    const std::uint32_t tooLarge = std::uint32_t(maxSide) + 1;
    host::Picture shortOfBytes = host::Picture::Blank(4, 4);
    // 4 × 4 × 4 = 64 bytes are needed, and 63 are present.
    shortOfBytes.rgba.pop_back();
    host::InputTexture created;
    std::string error;
    // created holds a live 2 × 2 texture for the record-in-use and update cases.
    ASSERT_TRUE(host::CreateInputTexture(host::Picture::Blank(2, 2), 0, 0, &created, &error)) << error;
    // Never passed to CreateOutputTarget, for the read cases.
    host::OutputTarget unmade;

    struct Case {
        const char* name;
        // Returns false on failure and writes the reason into the string it is given.
        std::function<bool(std::string*)> call;
        const char* expected;
    };
    const Case cases[] = {
        {"empty picture",
         [](std::string* e) {
             host::InputTexture t;
             return host::CreateInputTexture({}, 0, 0, &t, e);
         },
         "picture is empty (0 x 0)"},
        {"bytes missing",
         [&](std::string* e) {
             host::InputTexture t;
             return host::CreateInputTexture(shortOfBytes, 0, 0, &t, e);
         },
         "holds 63 bytes instead of 64"},
        {"picture too large",
         [&](std::string* e) {
             // Only the sides are set and no bytes are present; the expected message is still the
             // side limit.
             host::Picture wide;
             wide.width = tooLarge;
             wide.height = 1;
             host::InputTexture t;
             return host::CreateInputTexture(wide, 0, 0, &t, e);
         },
         "exceeds the largest side"},
        {"hardware smaller",
         [](std::string* e) {
             host::InputTexture t;
             // A hardware width of 3 is below the picture's width of 4, while 8 is enough height.
             return host::CreateInputTexture(host::Picture::Blank(4, 4), 3, 8, &t, e);
         },
         "hardware size 3 x 8 is smaller than the picture 4 x 4"},
        {"hardware too large",
         [&](std::string* e) {
             host::InputTexture t;
             return host::CreateInputTexture(host::Picture::Blank(4, 4), tooLarge, 4, &t, e);
         },
         "exceeds GL_MAX_TEXTURE_SIZE"},
        {"no record",
         [](std::string* e) {
             return host::CreateInputTexture(host::Picture::Blank(1, 1), 0, 0, nullptr, e);
         },
         "no input texture record"},
        {"record in use",
         [&](std::string* e) {
             return host::CreateInputTexture(host::Picture::Blank(1, 1), 0, 0, &created, e);
         },
         "already holds texture"},
        {"update size mismatch",
         [&](std::string* e) { return host::UpdateInputTexture(created, host::Picture::Blank(3, 2), e); },
         "picture 3 x 2 does not match the input texture 2 x 2"},
        {"update of nothing",
         [](std::string* e) { return host::UpdateInputTexture({}, host::Picture::Blank(1, 1), e); },
         "input texture is not created"},
        {"output of zero width",
         [](std::string* e) {
             host::OutputTarget t;
             return host::CreateOutputTarget(0, 4, &t, e);
         },
         "output size 0 x 4 is outside 1 .."},
        {"output too tall",
         [&](std::string* e) {
             host::OutputTarget t;
             return host::CreateOutputTarget(4, tooLarge, &t, e);
         },
         "is outside 1 .."},
        {"read of nothing",
         [&](std::string* e) {
             host::Picture p;
             return host::ReadOutputRGBA8(unmade, &p, e);
         },
         "output target is not created"},
        {"read into nowhere", [&](std::string* e) { return host::ReadOutputFloats(unmade, nullptr, e); },
         "no destination"},
    };
    for (const Case& c : cases) {
        std::string message;
        // Each call must fail, and its message must contain the expected piece.
        EXPECT_FALSE(c.call(&message)) << c.name;
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    }
    // Releasing a record twice, and releasing null records, must not raise a GL error.
    host::ReleaseInputTexture(&created);
    host::ReleaseInputTexture(&created);
    host::ReleaseInputTexture(nullptr);
    host::ReleaseOutputTarget(nullptr);
    // glGetError returns GL_NO_ERROR only if no error was raised since the last query.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
