// Drives framework test effects in this process through the plug-in layer's own plugMain, on a
// headless GL context, with the host's GL state contract checked around every GL call. The test
// effects are registered here in place of the product's effect.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FFGLTypes.h"
#include "FXBase.h"
#include "GLContext.h"
#include "GLStateContract.h"
#include "InputTexture.h"
#include "OutputTarget.h"
#include "Picture.h"

namespace orv::test {

// What the next instance created through plugMain will be.
struct ProbeRecipe {
    std::string shader = "void main() { fragColor = srcPM(i_uv / maxUV) * bodyVel(vec2(0.5)).x; }\n";
    bool make3D = false;
    int maskKind = 0;
    bool ownMotionSens = false;
    bool hugeRange = false;  // adds "Huge", a range up to 1e30
    float delay = -1.0f;     // adds "Delay" with this default when not negative
    int pastFrames = 0;      // EnableHistory
    bool pre = false;        // EnablePre
    int preFixedWidth = 0;
    int preFixedHeight = 0;
    bool state = false;  // EnableState
    int stateIterations = 1;
    bool fullMainProgram = false;  // always draws with the main program that keeps every block
    bool brokenDebris = false;     // debris programs that cannot compile
    bool onlyOverPerson = false;   // DrawOnlyOverPerson
};
void SetNextProbe(const ProbeRecipe& recipe);

// A framework test effect: parameters and switches as the recipe says, and counters of its hooks.
class ProbeEffect : public FXBase {
public:
    explicit ProbeEffect(const ProbeRecipe& recipe);
    int mainPassBegins = 0;
    int beforeDraws = 0;
    int afterDraws = 0;
    int leanFrames = 0;  // frames drawn with a main program that leaves a block out

protected:
    ffglex::FFGLShader& FrameProgram() override {
        ffglex::FFGLShader& program = fullMain_ ? shader_ : FXBase::FrameProgram();
        if (&program != &shader_) ++leanFrames;
        return program;
    }
    void OnMainPassBegin() override { ++mainPassBegins; }
    void OnBeforeMainDraw() override { ++beforeDraws; }
    void OnAfterMainDraw() override { ++afterDraws; }

private:
    bool fullMain_ = false;
};

class InProcessHost {
public:
    InProcessHost(std::uint32_t width, std::uint32_t height);
    ~InProcessHost();

    bool Ready() const { return context_ != nullptr; }
    host::GLContext& Context() { return *context_; }

    // Instantiates with the host framebuffer bound; null on failure.
    ProbeEffect* Instantiate();
    FFUInt32 Frame(ProbeEffect* effect, const host::Picture& input, double hostTime);
    FFUInt32 FrameWithoutInput(ProbeEffect* effect, double hostTime);
    void Resize(ProbeEffect* effect, std::uint32_t width, std::uint32_t height);
    void SetBeat(ProbeEffect* effect, float bpm, float barPhase);
    void Deinstantiate(ProbeEffect* effect);
    host::Picture ReadOutput();

    // Contract violations of every GL call so far.
    const std::vector<std::string>& Violations() const { return violations_; }

private:
    FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance, const char* name);

    std::unique_ptr<host::GLContext> context_;
    host::OutputTarget output_;
    host::InputTexture input_;
    std::uint32_t width_;
    std::uint32_t height_;
    host::GLContractCheck check_;
    std::vector<std::string> violations_;
};

// Reads a render target's texture as floats, rows bottom to top.
std::vector<float> ReadTexture(GLuint texture, int width, int height);

}  // namespace orv::test
