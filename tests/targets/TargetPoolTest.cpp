// The shared target pool across handles, sizes and GL contexts.
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GLContext.h"
#include "TargetPool.h"

namespace orv::fx {
namespace {

// The pool outlives each test, so SetUp and TearDown both require it empty to keep entries from
// passing between tests.
class TargetPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = host::GLContext::Create(&error_);
        ASSERT_TRUE(context_) << error_;
        ASSERT_TRUE(PoolSnapshot().empty()) << "an earlier test left entries behind";
    }
    void TearDown() override { EXPECT_TRUE(PoolSnapshot().empty()) << "the test left entries behind"; }

    std::unique_ptr<host::GLContext> context_;
    std::string error_;
};

TEST_F(TargetPoolTest, SameContextAndSizeShareOneEntryUntilTheLastRelease) {
    PoolHandle first;
    PoolHandle second;
    ASSERT_TRUE(first.Acquire(960, 540));
    ASSERT_TRUE(second.Acquire(960, 540));
    // Same context and size: one entry with two references, and both handles see one texture.
    ASSERT_EQ(PoolSnapshot().size(), 1u);
    const PoolEntryInfo entry = PoolSnapshot()[0];
    EXPECT_EQ(entry.references, 2);
    EXPECT_EQ(entry.context, context_->Native());
    EXPECT_EQ(entry.width, 960);
    EXPECT_EQ(entry.height, 540);
    EXPECT_EQ(first.Target().texture, second.Target().texture);
    // Pool targets are RGBA8.
    EXPECT_EQ(first.Target().internalFormat, static_cast<GLenum>(GL_RGBA8));

    // The same handle asking again for its own size adds no reference.
    ASSERT_TRUE(first.Acquire(960, 540)) << "asking again for the same keeps the entry";
    EXPECT_EQ(PoolSnapshot()[0].references, 2);

    first.Release();
    EXPECT_TRUE(first.Empty());
    EXPECT_FALSE(first.Target().Exists());
    ASSERT_EQ(PoolSnapshot().size(), 1u);
    EXPECT_EQ(PoolSnapshot()[0].references, 1);
    // The texture lives while one reference is left.
    EXPECT_TRUE(glIsTexture(entry.texture));

    second.Release();
    EXPECT_TRUE(PoolSnapshot().empty());
    // The last release deletes the texture and removes the entry.
    EXPECT_FALSE(glIsTexture(entry.texture));
    second.Release();  // releasing an empty handle does nothing
}

TEST_F(TargetPoolTest, SizeChangeDropsTheOldEntryAndTakesAnother) {
    PoolHandle mine;
    PoolHandle neighbour;
    ASSERT_TRUE(mine.Acquire(960, 540));
    const GLuint oldTexture = mine.Target().texture;

    // Alone on the old size: the old entry goes.
    ASSERT_TRUE(mine.Acquire(1280, 720));
    ASSERT_EQ(PoolSnapshot().size(), 1u);
    EXPECT_EQ(PoolSnapshot()[0].width, 1280);
    EXPECT_EQ(mine.Target().width, 1280);
    // The old 960x540 texture is deleted once its only handle moves to another size.
    EXPECT_FALSE(glIsTexture(oldTexture));

    // Shared: the other handle keeps it, and the new size joins an existing entry.
    ASSERT_TRUE(neighbour.Acquire(960, 540));
    ASSERT_TRUE(mine.Acquire(960, 540));
    ASSERT_EQ(PoolSnapshot().size(), 1u);
    EXPECT_EQ(PoolSnapshot()[0].references, 2);
    // A new 1280 entry is added after the 960 one, which keeps index 0 with one reference.
    ASSERT_TRUE(mine.Acquire(1280, 720));
    ASSERT_EQ(PoolSnapshot().size(), 2u);
    EXPECT_EQ(PoolSnapshot()[0].references, 1);
    EXPECT_EQ(PoolSnapshot()[0].width, 960);

    mine.Release();
    neighbour.Release();
}

TEST_F(TargetPoolTest, RemovingAnEntryKeepsTheOrderOfTheOthers) {
    PoolHandle handles[3];
    const int widths[3] = {64, 128, 256};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(handles[i].Acquire(widths[i], 32));
    // Entries go from widths [64, 128, 256] to [64, 256].
    handles[1].Release();
    const auto entries = PoolSnapshot();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].width, 64);
    EXPECT_EQ(entries[1].width, 256);
    // handles[2] still reaches its own target after its entry moved from index 2 to 1.
    EXPECT_EQ(handles[2].Target().width, 256);
    handles[0].Release();
    handles[2].Release();
}

struct BadSize {
    int width;
    int height;
};

TEST_F(TargetPoolTest, BadSizesFailWithAnEmptyHandleAndNoEntry) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const BadSize cases[] = {{0, 16}, {16, 0}, {-5, 16}, {16, -1}, {maxSize + 1, 16}, {16, maxSize + 1}};
    for (const BadSize& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        PoolHandle handle;
        // Each case starts from a good entry, so a failed acquire must also give up the old one:
        // the handle ends empty and the pool ends empty.
        ASSERT_TRUE(handle.Acquire(32, 32));
        EXPECT_FALSE(handle.Acquire(c.width, c.height));
        EXPECT_TRUE(handle.Empty());
        EXPECT_TRUE(PoolSnapshot().empty());
    }
}

TEST_F(TargetPoolTest, AcquireWithoutACurrentContextFails) {
    PoolHandle handle;
    // No context stays current on the display, so the pool has no context to key an entry by.
    ASSERT_TRUE(eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    EXPECT_FALSE(handle.Acquire(64, 64));
    EXPECT_TRUE(handle.Empty());
    EXPECT_TRUE(PoolSnapshot().empty());
    // Makes the fixture context current again for TearDown and the next test.
    ASSERT_TRUE(context_->MakeCurrent());
}

TEST_F(TargetPoolTest, DifferentContextsNeverShareAnEntry) {
    std::unique_ptr<host::GLContext> otherContext = host::GLContext::Create(&error_);
    ASSERT_TRUE(otherContext) << error_;
    PoolHandle onFirst;
    PoolHandle onSecond;

    // Entries are keyed by the context current at Acquire, so each acquire first makes its own
    // context current.
    ASSERT_TRUE(context_->MakeCurrent());
    ASSERT_TRUE(onFirst.Acquire(320, 180));
    const GLuint firstTexture = onFirst.Target().texture;
    ASSERT_TRUE(otherContext->MakeCurrent());
    ASSERT_TRUE(onSecond.Acquire(320, 180));
    ASSERT_EQ(PoolSnapshot().size(), 2u);
    // Entries are listed in the order they were acquired.
    EXPECT_EQ(PoolSnapshot()[0].context, context_->Native());
    EXPECT_EQ(PoolSnapshot()[1].context, otherContext->Native());
    EXPECT_EQ(PoolSnapshot()[0].references, 1);
    EXPECT_EQ(PoolSnapshot()[1].references, 1);

    // Released while the other context is current: the entry goes, but the same texture name
    // on the current context is not touched.
    for (int spare = 0; spare < 64 && !glIsTexture(firstTexture); ++spare) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ASSERT_TRUE(glIsTexture(firstTexture));
    onFirst.Release();
    // The entry goes, but the same-named texture on the current context must survive.
    EXPECT_TRUE(glIsTexture(firstTexture));
    ASSERT_EQ(PoolSnapshot().size(), 1u);

    onSecond.Release();
    EXPECT_TRUE(PoolSnapshot().empty());
    // Puts the fixture context back; otherContext is destroyed at the end of the test.
    ASSERT_TRUE(context_->MakeCurrent());
}

}  // namespace
}  // namespace orv::fx
