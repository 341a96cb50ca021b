/*
 * Runs a plug-in's GL life. InitGL compiles the program from the vertex text and the assembled
 * fragment text, then makes the quad and the frame sampler. ProcessOpenGL follows the current
 * context, snapshots parameter values, advances the clock, binds the sampler and program, sends
 * uniforms and renders. DeInitGL frees all of it. The fragment text starts with a fixed header and
 * one uniform line per parameter or colour group, so SendParams must group parameters the same
 * way.
 */
#include "ffglqs/Plugin.h"

#include "Platform.h"
#include "ffglex/ContextObjects.h"
#include "ffglex/FrameSampler.h"

namespace ffglqs {

const char* const kFragmentVersion = "#version 410 core";

const char* const kFragmentHeader =
    "out vec4 fragColor;\n"
    "uniform vec2 resolution;\n"
    "uniform float time;\n"
    "uniform float deltaTime;\n"
    "uniform int frame;\n"
    "uniform float bpm;\n"
    "uniform float phase;\n"
    "in vec2 i_uv;\n"
    "uniform sampler2D inputTexture;\n";

namespace {

bool StartsGroup(const std::vector<std::shared_ptr<Param>>& params, std::size_t i, FFUInt32 first,
                 std::size_t count) {
    // A run that would go past the end of the list is no group.
    if (i + count > params.size()) return false;
    for (std::size_t k = 0; k < count; ++k) {
        // The k-th member must carry the type code first + k.
        if (params[i + k]->GetType() != first + k) return false;
    }
    return true;
}

std::size_t ColourGroupSize(const std::vector<std::shared_ptr<Param>>& params, std::size_t i) {
    if (StartsGroup(params, i, ff::TypeRed, 3)) return 3;
    // A run of three starting at TypeRed becomes one vec3 named after its first member, and a run
    // of four starting at TypeHue one vec4; anything else stands alone.
    if (StartsGroup(params, i, ff::TypeHue, 4)) return 4;
    return 1;
}

const char* UniformPrefix(FFUInt32 type, std::size_t groupSize) {
    if (groupSize == 3) return "uniform vec3 ";
    if (groupSize == 4) return "uniform vec4 ";
    if (type == ff::TypeBoolean || type == ff::TypeEvent) return "uniform bool ";
    // A null prefix tells the caller to write no line, which is how buffer parameters get no
    // uniform.
    if (type == ff::TypeBuffer) return nullptr;
    return "uniform float ";
}

}  // namespace

std::string BuildParamUniformLines(const std::vector<std::shared_ptr<Param>>& params) {
    std::string lines;
    for (std::size_t i = 0; i < params.size();) {
        const std::size_t group = ColourGroupSize(params, i);
        if (const char* prefix = UniformPrefix(params[i]->GetType(), group)) {
            lines += prefix;
            lines += params[i]->GetName();
            lines += ";\n";
        }
        // Steps past the whole group, so the later members of a colour group never get lines of
        // their own.
        i += group;
    }
    return lines;
}

Plugin::Plugin() = default;

std::string Plugin::BuildFragmentText(const std::vector<ShaderPart>& code) const {
    std::vector<ShaderPart> parts = {{"ffgl_header.glsl", kFragmentHeader},
                                     {"param_uniforms", BuildParamUniformLines(GetParams())}};
    parts.insert(parts.end(), code.begin(), code.end());
    return JoinVersionedParts(kFragmentVersion, parts);
}

void Plugin::SetParamDisplayName(FFUInt32 index, std::string displayName) {
    if (Param* param = GetParam(index)) param->SetDisplayName(std::move(displayName));
}

FFResult Plugin::InitGL(const FFGLViewportStruct& viewport) {
    ffglex::DeleteKeptForCurrentContext();
    glContext_ = platform::CurrentGLContext();
    if (!shader_.Compile(vertexCode_, BuildMainFragmentText())) return FF_FAIL;
    if (!quad_.Initialise()) return FF_FAIL;
    frameSampler_ = ffglex::CreateFrameSampler();
    if (frameSampler_ == 0) return FF_FAIL;
    if (Init() != FF_SUCCESS) return FF_FAIL;
    StoreViewport(viewport);
    return FF_SUCCESS;
}

bool Plugin::FollowCurrentContext(bool remake) {
    void* current = platform::CurrentGLContext();
    // When no context is current, or the recorded one is, nothing moves and the call counts as
    // success.
    if (current == glContext_ || current == nullptr) return true;
    const bool quadFollowed = quad_.MoveContext(glContext_, remake);
    MoveContextObjects(glContext_, remake);
    glContext_ = current;
    // The recorded context changes even when the quad failed to move; only the quad's result is
    // returned.
    return quadFollowed;
}

// Programs, textures, buffers and the sampler are shared by the contexts a host moves an
// instance between, so they are deleted from whichever one is current; the rest waits for its own.
FFResult Plugin::DeInitGL() {
    ffglex::DeleteKeptForCurrentContext();
    // Runs first so that the frees below act against the context that is now current.
    FollowCurrentContext(false);
    shader_.FreeGLResources();
    quad_.Release();
    ffglex::DeleteFrameSampler(frameSampler_);
    Clean();
    return FF_SUCCESS;
}

FFResult Plugin::ProcessOpenGL(const ProcessOpenGLStruct& frame) {
    ffglex::DeleteKeptForCurrentContext();
    // A failed quad move ends the frame before any binding is touched.
    if (!FollowCurrentContext(true)) return FF_FAIL;
    if (!IsConnected()) Connect();
    // Copied once per frame, so the uniforms, Render and ReleaseEvents all read the same values.
    SnapshotValues(frameValues_);
    // Host time is converted to seconds before the clock sees it, so the demo clock works in
    // seconds whatever unit the host counts in.
    hostSeconds_ = hostTimeReader_.Read(GetHostTime());
    AdvanceClock(clock_, hostSeconds_.now);
    ffglex::FFGLShader& program = FrameProgram();
    if (!program.IsReady()) return FF_FAIL;

    // Declared before Use, so its destructor restores the host's samplers at scope exit, after
    // Unuse. On the early FF_FAIL returns above, no sampler has been bound yet.
    const ffglex::ScopedFrameSampler sampler(frameSampler_);
    program.Use();
    SendDefaultUniforms(program);
    SendParams(program);
    Update();
    const FFResult result = Render(frame, program);
    ReleaseEvents(frameValues_);
    program.Unuse();
    return result;
}

void Plugin::SendDefaultUniforms(ffglex::FFGLShader& shader) {
    const FFGLViewportStruct& viewport = GetViewport();
    shader.Set("time", clock_.time);
    shader.Set("deltaTime", clock_.deltaTime);
    shader.Set("frame", clock_.frame);
    shader.Set("resolution", static_cast<float>(viewport.width), static_cast<float>(viewport.height));
    shader.Set("bpm", GetBeat().bpm);
    shader.Set("phase", GetBeat().barPhase);
}

void Plugin::SendParams(ffglex::FFGLShader& shader) {
    const auto& params = GetParams();
    const std::vector<float>& v = frameValues_;
    // Stops at the shorter of the parameter list and the value snapshot.
    for (std::size_t i = 0; i < params.size() && i < v.size();) {
        const std::size_t group = ColourGroupSize(params, i);
        const Param& first = *params[i];
        const FFUInt32 type = first.GetType();
        if (group == 3) {
            shader.Set(first.GetName(), v[i], v[i + 1], v[i + 2]);
        } else if (group == 4) {
            shader.Set(first.GetName(), v[i], v[i + 1], v[i + 2], v[i + 3]);
        } else if (type == ff::TypeBoolean || type == ff::TypeEvent) {
            // Booleans and events go as an int 0 or 1: any non-zero value, such as 0.5, sends 1.
            shader.Set(first.GetName(), v[i] != 0.0f ? 1 : 0);
        } else if (type != ff::TypeBuffer && !IsTextType(type)) {
            shader.Set(first.GetName(), v[i]);
        }
        i += group;
    }
}

}  // namespace ffglqs
