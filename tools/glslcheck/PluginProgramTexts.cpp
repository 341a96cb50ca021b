/*
 * Gathers every program text into one list, each under a fixed file name: Flow's vertex and
 * fragment texts, the framework texts from a table, the resampling stabiliser and the debris texts
 * from Flow's configuration. The helpers append to the caller's vector, so the list keeps the
 * order of the calls in PluginProgramTexts.
 */
#include "PluginProgramTexts.h"

#include <string_view>

#include "DebrisDriver.h"
#include "DebrisState.h"
#include "FieldShaders.h"
#include "Flow.h"
#include "FrameworkPrograms.h"
#include "ffglqs/Effect.h"

namespace orv::glslcheck {
namespace {

struct StandaloneText {
    const char* fileName;
    std::string_view text;
};

// Names here must stay distinct from each other and from the generated names, since main writes
// each text to folder/fileName.
const StandaloneText kFrameworkTexts[] = {
    {"fullscreen.vert", glsl::fullscreen_vert},
    {"copy.frag", glsl::copy_frag},
    {"blit.frag", glsl::blit_frag},
    {"mask.frag", glsl::mask_frag},
    {"blur.frag", glsl::blur_frag},
    {"input_stab.frag", glsl::input_stab_frag},
    {"field_stab.frag", glsl::field_stab_frag},
    {"motion.frag", glsl::motion_frag},
    {"reveal.frag", glsl::reveal_frag},
    {"physics_gradient.frag", glsl::physics_gradient_frag},
    {"physics.frag", glsl::physics_frag},
    {"inertia.frag", glsl::inertia_frag},
};

void AddEffectTexts(const FXBase& effect, const std::string& prefix, std::vector<ProgramText>& texts) {
    texts.push_back({prefix + "_main.frag", effect.BuildMainFragmentText()});
    for (int variant = 0; variant < FXBase::kMainVariantCount; ++variant) {
        const std::vector<ShaderPart>& parts = effect.GetMainVariantParts(variant);
        // Variants with no parts are skipped, so the numbers in the file names can have gaps.
        if (!parts.empty())
            texts.push_back({prefix + "_main_variant" + std::to_string(variant) + ".frag",
                             effect.BuildFragmentText(parts)});
    }
    if (!effect.GetPreParts().empty())
        texts.push_back({prefix + "_pre.frag", effect.BuildFragmentText(effect.GetPreParts())});
    if (!effect.GetStateParts().empty())
        texts.push_back({prefix + "_state.frag", effect.BuildFragmentText(effect.GetStateParts())});
}

void AddDebrisTexts(const fx::debris::ShaderTexts& debris, std::vector<ProgramText>& texts) {
    using fx::debris::ProgramText;
    texts.push_back({"debris_sim.frag", ProgramText(debris.simulation)});
    texts.push_back({"debris_atlas.frag", ProgramText(debris.atlas)});
    texts.push_back({"debris_tiles.frag", ProgramText(debris.tiles)});
    texts.push_back({"debris_blocks.frag", ProgramText(debris.blocks)});
    // The composite reuses the render text, with DEBRIS_NO_PIECES as a second argument.
    texts.push_back({"debris_composite.frag", ProgramText(debris.render, "DEBRIS_NO_PIECES")});
    // One file per shape program, numbered from 0 to kShapePrograms minus one.
    for (int shape = 0; shape < fx::debris::kShapePrograms; ++shape) {
        texts.push_back({"debris_render_shape" + std::to_string(shape) + ".frag",
                         fx::debris::ShapeRenderText(debris.render, shape)});
    }
}

}  // namespace

std::vector<ProgramText> PluginProgramTexts() {
    std::vector<ProgramText> texts;
    // A default-constructed Flow supplies its own texts and, through its configuration, the debris
    // texts.
    const Flow flow;
    texts.push_back({"effect.vert", flow.GetVertexCode()});
    AddEffectTexts(flow, "flow", texts);
    for (const StandaloneText& framework : kFrameworkTexts)
        texts.push_back({framework.fileName, std::string(framework.text)});
    texts.push_back({"input_stab_resampling.frag", fx::ResamplingStabiliserText()});
    AddDebrisTexts(flow.GetConfig().debrisShaders, texts);
    return texts;
}

}  // namespace orv::glslcheck
