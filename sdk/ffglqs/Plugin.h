// The quick-start layer: a plug-in with a parameter list that becomes uniforms, one main
// program compiled from the named parts of a fragment text under a fixed header, a screen quad,
// and the clock.
// Subclasses fill in the hooks Init, Update, Render and Clean.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FFGLPlugin.h"
#include "ShaderParts.h"
#include "ffglex/FFGLScreenQuad.h"
#include "ffglex/FFGLShader.h"
#include "ffglqs/Clock.h"
#include "ffglqs/HostTime.h"
#include "ffglqs/Param.h"

namespace ffglqs {

// The version line every program built from a fragment text starts with.
extern const char* const kFragmentVersion;
// fragColor, the input and the per-frame uniforms every main program sees: the first part of its
// fragment text, named "ffgl_header.glsl" in compile messages.
extern const char* const kFragmentHeader;

// One uniform declaration per parameter, in list order (colour groups share one vector).
std::string BuildParamUniformLines(const std::vector<std::shared_ptr<Param>>& params);

class Plugin : public CFFGLPlugin {
public:
    Plugin();
    ~Plugin() override = default;

    FFResult InitGL(const FFGLViewportStruct& viewport) override;
    FFResult DeInitGL() override;
    FFResult ProcessOpenGL(const ProcessOpenGLStruct& frame) override;

    const std::vector<ShaderPart>& GetFragmentCode() const { return fragmentCode_; }
    const std::string& GetVertexCode() const { return vertexCode_; }
    // A whole fragment text as the plug-in's programs compile it: the version line, then the
    // header, one uniform line per parameter of this plug-in ("param_uniforms") and `code`, each a
    // named part.
    std::string BuildFragmentText(const std::vector<ShaderPart>& code) const;
    // The main program's fragment text: BuildFragmentText of the fragment code.
    std::string BuildMainFragmentText() const { return BuildFragmentText(fragmentCode_); }
    const ClockState& GetClock() const { return clock_; }
    // The host's time of the frame being processed, in seconds whatever unit the host counts in.
    const HostSeconds& GetHostSeconds() const { return hostSeconds_; }

protected:
    void AddParam(std::shared_ptr<Param> param) { AppendParam(std::move(param)); }
    // The host shows this text instead of the internal name; no change event is raised.
    void SetParamDisplayName(FFUInt32 index, std::string displayName);
    void SetFragmentShader(std::vector<ShaderPart> fragmentCode) { fragmentCode_ = std::move(fragmentCode); }
    void SetVertexShader(std::string vertexCode) { vertexCode_ = std::move(vertexCode); }

    // Sends every parameter's value of this frame's snapshot to the program in use.
    void SendParams(ffglex::FFGLShader& shader);
    // The parameter values this frame reads, one per parameter: taken once as the frame starts, so
    // a value the host sets from another thread meanwhile waits for the next frame.
    const std::vector<float>& FrameValues() const { return frameValues_; }
    // Sends time, deltaTime, frame, resolution, bpm and phase to the program in use.
    void SendDefaultUniforms(ffglex::FFGLShader& shader);

    // The program this frame draws with, asked once per frame before the uniforms are sent to it.
    virtual ffglex::FFGLShader& FrameProgram() { return shader_; }
    virtual FFResult Init() { return FF_SUCCESS; }
    virtual void Update() {}
    // Draws the frame with `program`, the one FrameProgram chose, in use and with its uniforms sent.
    virtual FFResult Render(const ProcessOpenGLStruct& frame, ffglex::FFGLShader& program) = 0;
    virtual void Clean() {}
    // The host calls on another context of the share group than the one the instance's
    // framebuffers, vertex arrays and queries were made on, `from`: hand them over for deletion
    // there (ffglex::DeleteOnContext) and, when `remake`, make what the next frame needs on the
    // current context, keeping every texture and its content.
    virtual void MoveContextObjects(void* /*from*/, bool /*remake*/) {}

    ffglex::FFGLShader shader_;
    ffglex::FFGLScreenQuad quad_;

private:
    // Follows the host to the current context; false when the quad could not follow.
    bool FollowCurrentContext(bool remake);

    std::string vertexCode_;
    std::vector<ShaderPart> fragmentCode_;
    ClockState clock_;
    HostTimeReader hostTimeReader_;
    HostSeconds hostSeconds_;
    std::vector<float> frameValues_;
    GLuint frameSampler_ = 0;
    void* glContext_ = nullptr;  // where the quad's vertex array and the subclass's framebuffers live
};

}  // namespace ffglqs
