// The built library under a host that moves a layer between the contexts of one share group and
// de-instantiates it on yet another, with objects of its own on each context under the same names
// as the plug-in's.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "FlowFixture.h"
#include "GLObjectCount.h"
#include "GLStateContract.h"
#include "HostTimeUnit.h"
#include "InputTexture.h"
#include "OutputTarget.h"

namespace {

using namespace orv::test;

constexpr std::uint32_t kWidth = 160, kHeight = 90;
constexpr unsigned int kNameBound = 512;

struct Setting {
    const char* name;
    float value;
};

host::Picture Figure(int i) { return KeyedFigure(kWidth, kHeight, 0.15f * std::sin(i * 0.3f)); }

double TimeOf(int i) { return 12.0 + i / 60.0; }

// What the host keeps on one context of the group: the framebuffer it draws the layer into (its
// texture is the group's), a vertex array with an attribute of its own, and a finished query.
struct HostObjects {
    GLuint framebuffer = 0;
    GLuint vertexArray = 0;
    GLuint query = 0;
};

HostObjects MakeHostObjects(GLuint outputTexture) {
    HostObjects objects;
    glGenFramebuffers(1, &objects.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, objects.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputTexture, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGenVertexArrays(1, &objects.vertexArray);
    glBindVertexArray(objects.vertexArray);
    glEnableVertexAttribArray(3);
    glBindVertexArray(0);
    glGenQueries(1, &objects.query);
    glBeginQuery(GL_ANY_SAMPLES_PASSED, objects.query);
    glEndQuery(GL_ANY_SAMPLES_PASSED);
    return objects;
}

// The host's objects are there and as it made them.
void ExpectHostObjectsIntact(const HostObjects& objects) {
    EXPECT_TRUE(glIsFramebuffer(objects.framebuffer));
    ASSERT_TRUE(glIsVertexArray(objects.vertexArray));
    glBindVertexArray(objects.vertexArray);
    GLint enabled = 0;
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    GLint positionEnabled = 1;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &positionEnabled);
    glBindVertexArray(0);
    EXPECT_EQ(enabled, GL_TRUE);
    EXPECT_EQ(positionEnabled, GL_FALSE) << "the plug-in set up the host's vertex array";
    EXPECT_TRUE(glIsQuery(objects.query));
}

void DeleteHostObjects(HostObjects& objects) {
    glDeleteFramebuffers(1, &objects.framebuffer);
    glDeleteVertexArrays(1, &objects.vertexArray);
    glDeleteQueries(1, &objects.query);
    objects = HostObjects();
}

class ShareGroupTest : public FlowInstanceTest {
protected:
    void SetUp() override {
        std::string error;
        first_ = host::GLContext::Create(&error);
        ASSERT_NE(first_, nullptr) << error;
        second_ = host::GLContext::Create(&error, host::GLContext::Glew::Load, first_.get());
        ASSERT_NE(second_, nullptr) << error;
        third_ = host::GLContext::Create(&error, host::GLContext::Glew::Load, first_.get());
        ASSERT_NE(third_, nullptr) << error;
    }
    void TearDown() override {
        third_.reset();
        second_.reset();
        first_.reset();
        ASSERT_TRUE(context_->MakeCurrent());
    }

    // Every frame of a host that keeps the layer on one context.
    std::vector<host::Picture> CleanFrames(const std::vector<Setting>& settings, int frames) {
        EXPECT_TRUE(first_->MakeCurrent());
        host::InstanceSettings instanceSettings;
        instanceSettings.width = kWidth;
        instanceSettings.height = kHeight;
        std::string error;
        auto instance = host::PluginInstance::Create(plugin_, first_.get(), instanceSettings, &error);
        EXPECT_NE(instance, nullptr) << error;
        std::vector<host::Picture> pictures(frames);
        if (instance == nullptr) return pictures;
        for (const Setting& s : settings)
            EXPECT_TRUE(instance->SetParameter(s.name, s.value, &error)) << error;
        for (int i = 0; i < frames; ++i) {
            host::FrameTiming timing;
            timing.hostTime = TimeOf(i);
            EXPECT_TRUE(instance->ProcessFrame(Figure(i), timing, &error)) << error;
            EXPECT_TRUE(instance->ReadOutput(&pictures[i], &error)) << error;
        }
        EXPECT_TRUE(instance->Release(&error)) << error;
        return pictures;
    }

    FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance) {
        return plugin_->Call(code, input, instance);
    }

    // A GL call with the host's framebuffer bound and its viewport set, the contract checked.
    FFMixed GLCall(FFUInt32 code, FFMixed input, FFInstanceID instance, GLuint framebuffer,
                   const char* what) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        host::GLContractCheck contract;
        contract.CaptureBefore();
        const FFMixed result = Call(code, input, instance);
        contract.CheckAfter(what, &violations_);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return result;
    }

    // Instantiating and de-instantiating an instance on the current context: the host's next
    // calls into the plug-in there, which delete what was left for that context.
    void CallIntoPluginOnCurrentContext(const HostObjects& objects) {
        const FFGLViewportStruct viewport{0, 0, kWidth, kHeight};
        const FFMixed made = GLCall(ff::InstantiateGL, host::MixedPointer(&viewport), nullptr,
                                    objects.framebuffer, "instantiate");
        auto* handle = const_cast<void*>(host::PointerOf(made));
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(host::Succeeded(
            GLCall(ff::DeinstantiateGL, host::MixedUInt(0), handle, objects.framebuffer, "de-instantiate")));
    }

    std::unique_ptr<host::GLContext> first_, second_, third_;
    std::vector<std::string> violations_;
};

// The layer starts on the first context, moves to the second and back, and is de-instantiated on
// the third: every frame is the one-context host's, the host's objects of the same names are left
// alone, and once the plug-in has been called again on each context nothing of it is left there.
TEST_F(ShareGroupTest, ALayerMovedAroundTheGroupDrawsTheSameFramesAndLeavesNothing) {
    const std::vector<std::vector<Setting>> settings = {
        {},
        {{"Material", 9.0f}, {"Debris", 1.0f}, {"Motion_Mode", 1.0f}},
        {{"Render_Scale", 3.0f}},
    };
    constexpr int kFramesPerContext = 4;
    host::GLContext* const visits[] = {first_.get(), second_.get(), first_.get()};
    constexpr int kFrames = kFramesPerContext * 3;
    for (std::size_t s = 0; s < settings.size(); ++s) {
        SCOPED_TRACE("setting " + std::to_string(s));
        const std::vector<host::Picture> clean = CleanFrames(settings[s], kFrames);

        std::string error;
        ASSERT_TRUE(first_->MakeCurrent());
        host::OutputTarget output;
        ASSERT_TRUE(host::CreateOutputTarget(kWidth, kHeight, &output, &error)) << error;
        host::InputTexture input;
        ASSERT_TRUE(host::CreateInputTexture(Figure(0), 0, 0, &input, &error)) << error;
        HostObjects onFirst = MakeHostObjects(output.texture);
        ASSERT_TRUE(second_->MakeCurrent());
        HostObjects onSecond = MakeHostObjects(output.texture);
        ASSERT_TRUE(third_->MakeCurrent());
        HostObjects onThird = MakeHostObjects(output.texture);
        const HostObjects* objectsOf[] = {&onFirst, &onSecond, &onFirst};
        // Textures and buffers are the group's: each context's count is taken once the host has
        // made everything of its own.
        const host::GLObjectCount thirdBefore = host::CountLiveGLObjects(kNameBound);
        ASSERT_TRUE(second_->MakeCurrent());
        const host::GLObjectCount secondBefore = host::CountLiveGLObjects(kNameBound);
        ASSERT_TRUE(first_->MakeCurrent());
        const host::GLObjectCount firstBefore = host::CountLiveGLObjects(kNameBound);

        ASSERT_TRUE(first_->MakeCurrent());
        const FFGLViewportStruct viewport{0, 0, kWidth, kHeight};
        const FFMixed made = GLCall(ff::InstantiateGL, host::MixedPointer(&viewport), nullptr,
                                    onFirst.framebuffer, "instantiate");
        FFInstanceID handle = const_cast<void*>(host::PointerOf(made));
        ASSERT_NE(handle, nullptr);
        for (const Setting& setting : settings[s]) {
            for (const host::ParameterDescription& p : plugin_->Parameters()) {
                if (p.internalName != setting.name) continue;
                SetParameterStruct change{p.index, host::MixedFloat(setting.value)};
                EXPECT_TRUE(host::Succeeded(Call(ff::SetParameter, host::MixedPointer(&change), handle)));
            }
        }

        for (int i = 0; i < kFrames; ++i) {
            const int visit = i / kFramesPerContext;
            ASSERT_TRUE(visits[visit]->MakeCurrent());
            const HostObjects& objects = *objectsOf[visit];
            ASSERT_TRUE(host::UpdateInputTexture(input, Figure(i), &error)) << error;
            const SetBeatinfoStruct beat{120.0f, 0.0f};
            Call(ff::SetBeatInfo, host::MixedPointer(&beat), handle);
            const double hostTime = host::HostTimeIn(host::HostTimeUnit::Milliseconds, TimeOf(i));
            Call(ff::SetTime, host::MixedPointer(&hostTime), handle);
            host::ClearOutputTarget({output.texture, objects.framebuffer, kWidth, kHeight}, 0, 0, 0, 0);
            FFGLTextureStruct description = input.Description();
            FFGLTextureStruct* descriptions[] = {&description};
            const ProcessOpenGLStruct frame{1, descriptions, objects.framebuffer};
            const std::string what = "frame " + std::to_string(i);
            ASSERT_TRUE(host::Succeeded(GLCall(ff::ProcessOpenGL, host::MixedPointer(&frame), handle,
                                               objects.framebuffer, what.c_str())));
            host::Picture picture;
            ASSERT_TRUE(host::ReadOutputRGBA8({output.texture, objects.framebuffer, kWidth, kHeight},
                                              &picture, &error))
                << error;
            EXPECT_EQ(picture.rgba, clean[i].rgba) << what << " on context " << visit;
        }

        ASSERT_TRUE(third_->MakeCurrent());
        EXPECT_TRUE(host::Succeeded(
            GLCall(ff::DeinstantiateGL, host::MixedUInt(0), handle, onThird.framebuffer, "de-instantiate")));
        ExpectHostObjectsIntact(onThird);
        // Vertex arrays and queries are the third context's own: none of the plug-in's came here.
        const host::GLObjectCount thirdAfter = host::CountLiveGLObjects(kNameBound);
        EXPECT_EQ(thirdAfter.live[4], thirdBefore.live[4]) << host::GLObjectCount::KindName(4);
        EXPECT_EQ(thirdAfter.live[7], thirdBefore.live[7]) << host::GLObjectCount::KindName(7);

        // What the layer made on the first two contexts goes at the plug-in's next call there.
        ASSERT_TRUE(first_->MakeCurrent());
        ExpectHostObjectsIntact(onFirst);
        CallIntoPluginOnCurrentContext(onFirst);
        ASSERT_TRUE(second_->MakeCurrent());
        ExpectHostObjectsIntact(onSecond);
        CallIntoPluginOnCurrentContext(onSecond);
        for (auto [context, objects, before] : {std::make_tuple(first_.get(), &onFirst, &firstBefore),
                                                std::make_tuple(second_.get(), &onSecond, &secondBefore),
                                                std::make_tuple(third_.get(), &onThird, &thirdBefore)}) {
            ASSERT_TRUE(context->MakeCurrent());
            const std::vector<std::string> growth =
                host::GLObjectGrowth(*before, host::CountLiveGLObjects(kNameBound));
            EXPECT_TRUE(growth.empty()) << growth.front();
            ExpectHostObjectsIntact(*objects);
        }
        for (const std::string& violation : violations_) ADD_FAILURE() << violation;
        violations_.clear();

        ASSERT_TRUE(third_->MakeCurrent());
        DeleteHostObjects(onThird);
        ASSERT_TRUE(second_->MakeCurrent());
        DeleteHostObjects(onSecond);
        ASSERT_TRUE(first_->MakeCurrent());
        DeleteHostObjects(onFirst);
        host::ReleaseInputTexture(&input);
        host::ReleaseOutputTarget(&output);
    }
}

}  // namespace
