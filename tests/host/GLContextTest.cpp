/*
 * Checks the host's GL context wrapper: a new context is current, is a 4.1-or-later core profile
 * and has GLEW entry points loaded. Two contexts keep separate objects, and destroying one context
 * leaves another usable.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "GLContext.h"
#include "Platform.h"

namespace {

void ExpectCore41OrLater() {
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Folds the version into one number so one comparison covers both parts, e.g. 4.1 gives 41 and
    // 3.3 gives 33.
    EXPECT_GE(major * 10 + minor, 41) << "GL " << major << "." << minor;
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT) << "profile mask " << profile;
}

TEST(GLContext, CreatesCurrentCoreContext) {
    std::string error;
    auto context = host::GLContext::Create(&error);
    ASSERT_TRUE(context) << error;
    EXPECT_EQ(platform::CurrentGLContext(), context->Native());
    ExpectCore41OrLater();
    EXPECT_NE(glGenTextures, nullptr) << "GLEW did not load entry points";
}

TEST(GLContext, TwoContextsKeepTheirOwnObjects) {
    std::string error;
    auto first = host::GLContext::Create(&error);
    ASSERT_TRUE(first) << error;
    auto second = host::GLContext::Create(&error);
    ASSERT_TRUE(second) << error;
    ASSERT_NE(first->Native(), second->Native());

    ASSERT_TRUE(first->MakeCurrent());
    EXPECT_EQ(platform::CurrentGLContext(), first->Native());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(glIsTexture(texture));

    ASSERT_TRUE(second->MakeCurrent());
    EXPECT_EQ(platform::CurrentGLContext(), second->Native());
    ExpectCore41OrLater();
    // A texture name made in the first context is unknown in the second unless the two share
    // objects.
    EXPECT_FALSE(glIsTexture(texture)) << "the contexts share objects";

    ASSERT_TRUE(first->MakeCurrent());
    // The texture is deleted in the context that owns it.
    glDeleteTextures(1, &texture);
}

TEST(GLContext, OutlivesAnotherContext) {
    std::string error;
    auto kept = host::GLContext::Create(&error);
    ASSERT_TRUE(kept) << error;
    // Creates a second context and destroys it at once; the kept context must still become current
    // afterwards.
    host::GLContext::Create(&error).reset();
    ASSERT_TRUE(kept->MakeCurrent()) << "destroying one context must not end the display of another";
    ExpectCore41OrLater();
}

}  // namespace
