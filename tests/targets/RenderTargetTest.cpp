// Render target records on a headless context: creation, failure, release and clearing, and the
// GL state each leaves behind.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "GLContext.h"
#include "RenderTarget.h"

namespace orv::fx {
namespace {

// Reads one integer state value of the current context; 0 is returned if the query sets nothing.
GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Binds the texture only for the query and then unbinds to 0, so the texture-binding check in
// ExpectHostBindingsKept still holds afterwards.
GLint TextureParameter(GLuint texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Level 0 gives the size and internal format that GL actually allocated, not what the record
// claims.
GLint LevelParameter(GLuint texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Reads level 0 as floats whatever the internal format is; a 40x20 target gives 40*20*4 = 3200
// values, sized in size_t before the multiply.
std::vector<float> ReadColour(const RenderTarget& target) {
    std::vector<float> rgba(static_cast<size_t>(target.width) * target.height * 4);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return rgba;
}

// Each test gets a fresh context with two distinct framebuffers bound, one for draw and one for
// read, so code that restores only one binding, or that swaps them, is caught.
class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = host::GLContext::Create(&error_);
        // ASSERT in SetUp ends the test before any GL call is made without a context.
        ASSERT_TRUE(context_) << error_;
        // Some other framebuffers bound, as a host might leave them.
        glGenFramebuffers(2, hostFramebuffers_);
        BindHostFramebuffers();
    }

    // Tests that bind a target's framebuffer themselves call this to put back the host state
    // before the next ExpectHostBindingsKept.
    void BindHostFramebuffers() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostFramebuffers_[0]);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, hostFramebuffers_[1]);
    }

    void ExpectHostBindingsKept() {
        EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(hostFramebuffers_[0]));
        EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(hostFramebuffers_[1]));
        // The target functions must leave GL_TEXTURE_2D unbound as well as keeping the host
        // framebuffers.
        EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
    }

    std::unique_ptr<host::GLContext> context_;
    std::string error_;
    // These framebuffers are never deleted; they go with the context.
    GLuint hostFramebuffers_[2] = {};
};

struct FormatCase {
    GLenum format;
    int width;
    int height;
};

TEST_F(RenderTargetTest, CreatesACompleteLinearClampedTargetInEachFormat) {
    const std::vector<FormatCase> cases = {
        {GL_RGBA8, 1920, 1080}, {GL_RGBA16F, 480, 270}, {GL_RGBA32F, 96, 1}, {GL_RGBA8, 1, 1}};
    for (const FormatCase& c : cases) {
        // The trace labels each failure with the format in hex and the size.
        SCOPED_TRACE(::testing::Message()
                     << std::hex << c.format << std::dec << " " << c.width << "x" << c.height);
        RenderTarget target;
        ASSERT_TRUE(CreateTarget(target, c.width, c.height, c.format));
        ExpectHostBindingsKept();
        EXPECT_EQ(target.width, c.width);
        EXPECT_EQ(target.height, c.height);
        EXPECT_EQ(target.internalFormat, c.format);
        EXPECT_TRUE(target.Exists());
        EXPECT_EQ(LevelParameter(target.texture, GL_TEXTURE_WIDTH), c.width);
        EXPECT_EQ(LevelParameter(target.texture, GL_TEXTURE_HEIGHT), c.height);
        EXPECT_EQ(LevelParameter(target.texture, GL_TEXTURE_INTERNAL_FORMAT), static_cast<GLint>(c.format));
        EXPECT_EQ(TextureParameter(target.texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(TextureParameter(target.texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(TextureParameter(target.texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(TextureParameter(target.texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        // MAX_LEVEL 0, together with linear min filtering, makes the single level complete with no
        // mipmaps.
        EXPECT_EQ(TextureParameter(target.texture, GL_TEXTURE_MAX_LEVEL), 0);

        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        GLint attached = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        EXPECT_EQ(attached, static_cast<GLint>(target.texture));
        BindHostFramebuffers();
        // Released on each pass so the cases do not pile up targets on the context.
        ReleaseTarget(target);
    }
}

struct RejectedCase {
    const char* name;
    int width;
    int height;
    GLenum format;
};

TEST_F(RenderTargetTest, RejectsBadSizesAndFormatsLeavingAnEmptyRecord) {
    // Read from the context so the over-limit case follows the driver's own limit.
    const int maxSize = Integer(GL_MAX_TEXTURE_SIZE);
    const std::vector<RejectedCase> cases = {
        {"zero width", 0, 16, GL_RGBA8},
        {"zero height", 16, 0, GL_RGBA8},
        {"negative", -4, 16, GL_RGBA16F},
        {"beyond the texture limit", maxSize + 1, 16, GL_RGBA8},
        {"absurd", INT_MAX, INT_MAX, GL_RGBA32F},
        {"unsupported format", 16, 16, GL_RGB8},
        {"no format", 16, 16, 0},
    };
    for (const RejectedCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTarget target;
        EXPECT_FALSE(CreateTarget(target, c.width, c.height, c.format));
        EXPECT_FALSE(target.Exists());
        EXPECT_EQ(target.texture, 0u);
        EXPECT_EQ(target.width, 0);
        EXPECT_EQ(target.height, 0);
        // Checked on every case, so a failure path that binds something and returns early shows
        // here.
        ExpectHostBindingsKept();
    }
}

TEST_F(RenderTargetTest, CreatingIntoAnExistingRecordFailsAndLeavesItAlone) {
    RenderTarget target;
    ASSERT_TRUE(CreateTarget(target, 32, 16, GL_RGBA16F));
    // A copy by value, so the fields can be compared after the second call.
    const RenderTarget before = target;
    // The second call must neither replace nor leak: every field and the allocated width of 32
    // stay as they were.
    EXPECT_FALSE(CreateTarget(target, 64, 64, GL_RGBA8));
    EXPECT_EQ(target.width, before.width);
    EXPECT_EQ(target.height, before.height);
    EXPECT_EQ(target.internalFormat, before.internalFormat);
    EXPECT_EQ(target.framebuffer, before.framebuffer);
    EXPECT_EQ(target.texture, before.texture);
    EXPECT_EQ(LevelParameter(target.texture, GL_TEXTURE_WIDTH), 32);
    ReleaseTarget(target);
}

TEST_F(RenderTargetTest, ReleaseDeletesAndZeroesAndIgnoresEmptyRecords) {
    RenderTarget target;
    ASSERT_TRUE(CreateTarget(target, 8, 8, GL_RGBA8));
    // Keeps the names, which the release zeroes in the record.
    const RenderTarget before = target;
    ReleaseTarget(target);
    EXPECT_EQ(target.width, 0);
    EXPECT_EQ(target.height, 0);
    EXPECT_EQ(target.framebuffer, 0u);
    EXPECT_EQ(target.texture, 0u);
    EXPECT_FALSE(glIsFramebuffer(before.framebuffer));
    EXPECT_FALSE(glIsTexture(before.texture));

    // A second release must not delete whatever now carries the old names.
    RenderTarget other;
    // Made after the release, so GL may hand it the freed names; releasing the zeroed record next
    // must not touch them.
    ASSERT_TRUE(CreateTarget(other, 8, 8, GL_RGBA8));
    ReleaseTarget(target);
    EXPECT_TRUE(glIsTexture(other.texture));
    EXPECT_TRUE(glIsFramebuffer(other.framebuffer));
    ReleaseTarget(other);
}

TEST_F(RenderTargetTest, CreationIgnoresABoundPixelUnpackBuffer) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    // With an unpack buffer bound, the data pointer of a texture upload is read as an offset into
    // that buffer, and 16 bytes is far short of the 64*64*16 = 65536 a full RGBA32F upload needs.
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STREAM_DRAW);
    RenderTarget target;
    EXPECT_TRUE(CreateTarget(target, 64, 64, GL_RGBA32F));
    // The host's buffer binding must come back unchanged.
    EXPECT_EQ(Integer(GL_PIXEL_UNPACK_BUFFER_BINDING), static_cast<GLint>(buffer));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    ReleaseTarget(target);
}

TEST_F(RenderTargetTest, ClearMakesTheWholeTargetTransparentAndRestoresState) {
    RenderTarget target;
    ASSERT_TRUE(CreateTarget(target, 40, 20, GL_RGBA16F));
    // Filled with non-zero values first, so a clear that does nothing fails the all-zero check.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, 40, 20);
    glClearColor(0.5f, 0.25f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    BindHostFramebuffers();

    // A host state that would limit a careless clear.
    glViewport(3, 4, 500, 600);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 2, 2);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);

    ClearTarget(target);

    // ASSERT stops at the first non-zero value instead of reporting up to 3200 failures.
    for (float value : ReadColour(target)) ASSERT_EQ(value, 0.0f);
    ExpectHostBindingsKept();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Every host value must come back exactly as it was set.
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 500, 600}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<GLboolean>(mask, mask + 4),
              (std::vector<GLboolean>{GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE}));
    GLfloat clearColour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    EXPECT_EQ(std::vector<GLfloat>(clearColour, clearColour + 4),
              (std::vector<GLfloat>{0.1f, 0.2f, 0.3f, 0.4f}));
    ReleaseTarget(target);
}

TEST_F(RenderTargetTest, PairFlipsBetweenItsTwoTargets) {
    TargetPair pair;
    ASSERT_TRUE(CreateTarget(pair.slots[0], 4, 4, GL_RGBA16F));
    ASSERT_TRUE(CreateTarget(pair.slots[1], 4, 4, GL_RGBA16F));
    // Two flips must bring back the first current target; one flip makes it the other.
    const GLuint first = pair.current().texture;
    EXPECT_NE(pair.other().texture, first);
    pair.flip();
    EXPECT_EQ(pair.other().texture, first);
    pair.flip();
    EXPECT_EQ(pair.current().texture, first);
    EXPECT_TRUE(pair.BothExist());
    ReleaseTarget(pair.slots[0]);
    // BothExist turns false once either slot is released.
    EXPECT_FALSE(pair.BothExist());
    ReleaseTarget(pair.slots[1]);
}

// One draw into a multi-target writes every texture, each from its own output; it refuses missing,
// null or unequal targets, none, and more than it can attach.
TEST_F(RenderTargetTest, MultiTargetDrawsIntoEveryTextureAndRefusesMismatches) {
    // One more than the limit: the extra one serves both the refused over-long list and the check
    // that a target left out is not drawn into.
    RenderTarget targets[kMaxAttachments + 1];
    for (RenderTarget& target : targets) {
        ASSERT_TRUE(CreateTarget(target, 8, 4, GL_RGBA16F));
        // Cleared, so each texel starts at 0 and only the draw below can change it.
        ClearTarget(target);
    }
    // missing is never created, so it has no texture.
    RenderTarget smaller, missing;
    ASSERT_TRUE(CreateTarget(smaller, 4, 4, GL_RGBA16F));
    // A typed null pointer, so it fits the list of target pointers.
    const RenderTarget* const none = nullptr;

    const struct {
        const char* name;
        std::initializer_list<const RenderTarget*> given;
    } refused[] = {
        {"second smaller", {&targets[0], &smaller}},
        {"first missing", {&missing, &targets[1]}},
        {"a null target", {&targets[0], none}},
        {"no target", {}},
        {"one more than it attaches", {&targets[0], &targets[1], &targets[2], &targets[3], &targets[4]}}};
    for (const auto& c : refused) {
        MultiTarget multi;
        // Each refusal starts from a new record and must leave it empty with the host bindings
        // intact.
        EXPECT_FALSE(CreateMultiTarget(multi, c.given)) << c.name;
        EXPECT_FALSE(multi.Exists()) << c.name;
        ExpectHostBindingsKept();
    }

    MultiTarget multi;
    ASSERT_TRUE(CreateMultiTarget(multi, {&targets[0], &targets[1], &targets[2], &targets[3]}));
    ExpectHostBindingsKept();
    EXPECT_EQ(multi.width, 8);
    EXPECT_EQ(multi.height, 4);
    const GLuint framebuffer = multi.framebuffer;
    // An existing record is refused and keeps its framebuffer.
    EXPECT_FALSE(CreateMultiTarget(multi, {&targets[0]})) << "an existing record is left alone";
    EXPECT_EQ(multi.framebuffer, framebuffer);

    glBindFramebuffer(GL_FRAMEBUFFER, multi.framebuffer);
    for (int i = 0; i < kMaxAttachments; ++i) {
        // Attachment i gets red 0.25 * (i + 1), e.g. 0.75 for i = 2; multiples of 0.25 are exact
        // in half floats, so the exact comparison below holds.
        const float colour[] = {0.25f * static_cast<float>(i + 1), 0, 0, 1};
        // Clears draw buffer i, so the read below matches only if draw buffer i leads to
        // targets[i].
        glClearBufferfv(GL_COLOR, i, colour);
    }
    BindHostFramebuffers();
    for (int i = 0; i < kMaxAttachments; ++i)
        EXPECT_EQ(ReadColour(targets[i])[0], 0.25f * static_cast<float>(i + 1)) << "attachment " << i;
    EXPECT_EQ(ReadColour(targets[kMaxAttachments])[0], 0.0f) << "a target left out is not drawn into";

    // Releasing the multi-target must delete only its framebuffer; the textures still belong to
    // their targets.
    ReleaseMultiTarget(multi);
    EXPECT_FALSE(multi.Exists());
    EXPECT_TRUE(targets[0].Exists()) << "the textures stay their targets'";
    for (RenderTarget& target : targets) ReleaseTarget(target);
    ReleaseTarget(smaller);
}

}  // namespace
}  // namespace orv::fx
