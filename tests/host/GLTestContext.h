// One GL context shared by the GL tests of this program, current at the start of each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GLContext.h"

class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!context_) context_ = host::GLContext::Create(&contextError_);
    }

    void SetUp() override {
        ASSERT_TRUE(context_) << contextError_;
        ASSERT_TRUE(context_->MakeCurrent());
    }

    static host::GLContext* Context() { return context_.get(); }

private:
    inline static std::unique_ptr<host::GLContext> context_;
    inline static std::string contextError_;
};
