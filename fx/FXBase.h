// The effect framework between the plug-in layer and a concrete effect. An effect declares its
// own parameters, chooses features and hands over the body of its fragment shader through
// SetupEffect; FXBase adds the common parameters, assembles and compiles the programs, and runs
// the per-frame pipeline of analysis passes, the effect's main pass and the output passes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EffectConfig.h"
#include "FrameParams.h"
#include "FrameworkPrograms.h"
#include "PerfLog.h"
#include "PipelineState.h"
#include "ShaderAssembly.h"
#include "ffglqs/Effect.h"
#include "ffglqs/Param.h"

class FXBase : public ffglqs::Effect {
public:
    FXBase();
    ~FXBase() override;

    // The first parameter in list order whose internal name equals `name` byte for byte.
    std::shared_ptr<ffglqs::Param> FindParam(const std::string& name) const;
    std::shared_ptr<ffglqs::ParamOption> FindOptionParam(const std::string& name) const;
    std::shared_ptr<ffglqs::ParamText> FindTextParam(const std::string& name) const;

    const orv::fx::EffectConfig& GetConfig() const { return config_; }
    // Main programs by the optional blocks they keep (bit 0 the 3D relief, bit 1 the motion reveal).
    static constexpr int kMainVariantCount = 4;
    // The fragment code of one lean main program; empty for the full one and for those the effect
    // never compiles.
    const std::vector<ShaderPart>& GetMainVariantParts(int variant) const {
        return mainVariantParts_[variant];
    }
    // The fragment code of the pre and state programs; empty when the effect does not use them.
    const std::vector<ShaderPart>& GetPreParts() const { return preParts_; }
    const std::vector<ShaderPart>& GetStateParts() const { return stateParts_; }
    const orv::fx::PipelineState& GetPipelineState() const { return pipeline_; }

protected:
    // Feature switches, called by an effect's constructor before SetupEffect.
    void EnableState(float scale = 1.0f, int iterationsPerFrame = 1);
    void EnableHistory(int pastFrames, float scale = 0.5f, float intervalSeconds = 0.1f);
    void EnablePre(float scale = 0.5f, double pixelBudget = 1036800.0, int fixedWidth = 0,
                   int fixedHeight = 0);
    // A promise: wherever the picture's alpha is 0 and "Scope" is "Person", the effect's own code
    // draws transparent black. The main pass then runs only where the person can show.
    void DrawOnlyOverPerson() { config_.onlyOverPerson = true; }
    // The file name compile messages give the effect's source by; "effect.glsl" unless set.
    void SetSourceName(std::string name) { sourceName_ = std::move(name); }
    // Replaces the debris programs' fragment texts; the texts must outlive the effect.
    void UseDebrisShaders(const orv::fx::debris::ShaderTexts& texts) { config_.debrisShaders = texts; }

    // Last call of an effect's constructor. maskKind: 0 person by alpha, 1 person by luma key,
    // 2 full frame; autoDebrisMaterial is clamped to 0..9.
    void SetupEffect(const std::string& fragmentSource, bool make3D, int autoDebrisMaterial, int maskKind);

    virtual void OnBeforeMainDraw() {}
    virtual void OnAfterMainDraw() {}
    virtual void OnMainPassBegin() {}

    // The main-program variant that leaves out the blocks this frame's parameters cannot reach.
    ffglex::FFGLShader& FrameProgram() override;
    FFResult Init() override;
    FFResult Render(const ProcessOpenGLStruct& frame, ffglex::FFGLShader& program) override;
    void Clean() override;
    void MoveContextObjects(void* from, bool remake) override;

private:
    class HookForwarder;

    bool CompileFrameworkPrograms();
    bool CompileEffectProgram(ffglex::FFGLShader& program, const std::vector<ShaderPart>& code);
    void CompileNextMainVariant();

    orv::fx::EffectConfig config_;
    orv::fx::FrameParamIndices frameParams_;
    std::string sourceName_{orv::fx::kDefaultEffectSourceName};
    std::vector<ShaderPart> preParts_;
    std::vector<ShaderPart> stateParts_;
    // The variant with every block the effect has is the SDK's own program, compiled at GL
    // initialisation; its slot stays empty. The others are compiled one a frame after the frame is
    // drawn, the leanest first, and a frame draws with the full program until its own is ready:
    // instantiating costs one main program, and within a few frames no parameter change waits for
    // a compile.
    int fullVariant_ = 0;
    int nextVariant_ = 0;  // the slot CompileNextMainVariant tries next
    std::vector<ShaderPart> mainVariantParts_[kMainVariantCount];
    ffglex::FFGLShader mainVariants_[kMainVariantCount];
    orv::fx::FrameworkPrograms programs_;
    orv::fx::PipelineState pipeline_;
    orv::fx::PerfLog perfLog_;
};
