// The quick-start layer: a plug-in with a parameter list that becomes uniforms, one main
// program compiled from a fragment text under a fixed header, a screen quad, and the clock.
// Subclasses fill in the hooks Init, Update, Render and Clean.
#pragma once

#include <memory>
#include <string>

#include "FFGLPlugin.h"
#include "ffglex/FFGLScreenQuad.h"
#include "ffglex/FFGLShader.h"
#include "ffglqs/Clock.h"
#include "ffglqs/HostTime.h"
#include "ffglqs/Param.h"

namespace ffglqs {

// "#version 410 core", fragColor and the per-frame uniforms every main program sees.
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

    const std::string& GetFragmentCode() const { return fragmentCode_; }
    const std::string& GetVertexCode() const { return vertexCode_; }
    // A whole fragment text as the plug-in's programs compile it: the header, one uniform line per
    // parameter of this plug-in, then `code`.
    std::string BuildFragmentText(const std::string& code) const;
    // The main program's fragment text: BuildFragmentText of the fragment code.
    std::string BuildMainFragmentText() const { return BuildFragmentText(fragmentCode_); }
    const ClockState& GetClock() const { return clock_; }
    // The host's time of the frame being processed, in seconds whatever unit the host counts in.
    const HostSeconds& GetHostSeconds() const { return hostSeconds_; }

protected:
    void AddParam(std::shared_ptr<Param> param) { AppendParam(std::move(param)); }
    // The host shows this text instead of the internal name; no change event is raised.
    void SetParamDisplayName(FFUInt32 index, std::string displayName);
    void SetFragmentShader(std::string fragmentCode) { fragmentCode_ = std::move(fragmentCode); }
    void SetVertexShader(std::string vertexCode) { vertexCode_ = std::move(vertexCode); }

    // Sends every parameter's value to the program in use.
    void SendParams(ffglex::FFGLShader& shader);
    // Sends time, deltaTime, frame, resolution, bpm and phase to the program in use.
    void SendDefaultUniforms(ffglex::FFGLShader& shader);

    // The program this frame draws with, asked once per frame before the uniforms are sent to it.
    virtual ffglex::FFGLShader& FrameProgram() { return shader_; }
    virtual FFResult Init() { return FF_SUCCESS; }
    virtual void Update() {}
    virtual FFResult Render(const ProcessOpenGLStruct& frame) = 0;
    virtual void Clean() {}

    ffglex::FFGLShader shader_;
    ffglex::FFGLScreenQuad quad_;

private:
    std::string vertexCode_;
    std::string fragmentCode_;
    ClockState clock_;
    HostTimeReader hostTimeReader_;
    HostSeconds hostSeconds_;
};

}  // namespace ffglqs
