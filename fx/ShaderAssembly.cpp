#include "ShaderAssembly.h"

#include "LibraryShaders.h"

namespace orv::fx {
namespace {

constexpr std::string_view kEntry = "void main()";

struct GuardedCall {
    std::string_view builtin;
    std::string_view wrapper;
};

// log2 goes before log; fxLog2 cannot match "log" again because of its capital L.
constexpr GuardedCall kGuardedCalls[] = {
    {"smoothstep", "fxSmoothstep"},
    {"normalize", "fxNormalize"},
    {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},
    {"atan", "fxAtan"},
    {"log2", "fxLog2"},
    {"log", "fxLog"},
};

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool StartsIdentifier(const std::string& text, std::size_t start) {
    if (start == 0) return true;
    const char before = text[start - 1];
    return !IsAsciiAlnum(before) && before != '.' && before != '_';
}

// Only spaces and tabs may stand between the name and its bracket.
bool FollowedByCall(const std::string& text, std::size_t end) {
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
    return end < text.size() && text[end] == '(';
}

std::string RewriteCalls(std::string text, const GuardedCall& call) {
    std::size_t from = 0;
    while ((from = text.find(call.builtin, from)) != std::string::npos) {
        if (StartsIdentifier(text, from) && FollowedByCall(text, from + call.builtin.size())) {
            text.replace(from, call.builtin.size(), call.wrapper);
            from += call.wrapper.size();
        } else {
            from += 1;
        }
    }
    return text;
}

char Digit(bool on) { return on ? '1' : '0'; }

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

// The parts every program built from the effect shares: the guarded maths wrappers (left as they
// are, so their bodies keep calling the built-ins), then the rewritten library, effect and main.
std::vector<ShaderPart> EffectParts(ShaderPart switches, std::string_view effect, std::string_view sourceName,
                                    ShaderPart generatedMain) {
    generatedMain.text = RewriteGuardedCalls(std::move(generatedMain.text));
    return {std::move(switches),
            {"wrappers.glsl", std::string(glsl::wrappers)},
            {"common_lib.glsl", RewriteGuardedCalls(std::string(glsl::common_lib))},
            {std::string(sourceName), RewriteGuardedCalls(std::string(effect))},
            std::move(generatedMain)};
}

// Pre and state programs compile the effect's own main under another name and never call it;
// the effect's i_uv stays as it is.
std::vector<ShaderPart> SideProgramParts(std::string_view define, std::string_view effectSource,
                                         std::string_view sourceName, ShaderPart generatedMain) {
    return EffectParts({"fx_switches", Join({define, glsl::side_decls})},
                       RenameFirstMain(std::string(effectSource), "fxUnusedMainOrv"), sourceName,
                       std::move(generatedMain));
}

}  // namespace

bool NeedsGenericInertia(std::string_view effectSource) {
    return effectSource.find("bodyVel") == std::string_view::npos &&
           effectSource.find("inertia") == std::string_view::npos;
}

std::string RenameFirstMain(std::string text, std::string_view entry) {
    const std::size_t at = text.find(kEntry);
    if (at == std::string::npos) return text;
    text.replace(at, kEntry.size(), Join({"void ", entry, "()"}));
    return text;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

std::string RewriteGuardedCalls(std::string text) {
    for (const GuardedCall& call : kGuardedCalls) text = RewriteCalls(std::move(text), call);
    return text;
}

std::string BuildSwitchBlock(const AssemblySwitches& switches) {
    std::string block;
    block += "#define FX_GENERIC_INERTIA ";
    block += Digit(switches.genericInertia);
    block += "\n#define FX_MAKE_3D ";
    block += Digit(switches.make3D);
    block += "\n#define FX_MOTION_REVEAL ";
    block += Digit(switches.motionReveal);
    block += '\n';
    block += glsl::main_decls;
    return block;
}

std::vector<ShaderPart> MainFragmentParts(std::string_view effectSource, const AssemblySwitches& switches,
                                          std::string_view sourceName) {
    const std::string prepared =
        ReplaceAll(RenameFirstMain(std::string(effectSource), "fxMainOrv"), "i_uv", "fxUV");
    return EffectParts({"fx_switches", BuildSwitchBlock(switches)}, prepared, sourceName,
                       {"main_wrapper.glsl", std::string(glsl::main_wrapper)});
}

std::vector<ShaderPart> PreFragmentParts(std::string_view effectSource, std::string_view sourceName) {
    return SideProgramParts("#define FX_PRE 1\n", effectSource, sourceName,
                            {"pre_main.glsl", std::string(glsl::pre_main)});
}

std::vector<ShaderPart> StateFragmentParts(std::string_view effectSource, std::string_view sourceName) {
    return SideProgramParts("#define FX_STATE 1\n", effectSource, sourceName,
                            {"state_main.glsl", std::string(glsl::state_main)});
}

std::string AssembleMainFragment(std::string_view effectSource, const AssemblySwitches& switches,
                                 std::string_view sourceName) {
    return JoinShaderParts(MainFragmentParts(effectSource, switches, sourceName));
}

std::string AssemblePreFragment(std::string_view effectSource, std::string_view sourceName) {
    return JoinShaderParts(PreFragmentParts(effectSource, sourceName));
}

std::string AssembleStateFragment(std::string_view effectSource, std::string_view sourceName) {
    return JoinShaderParts(StateFragmentParts(effectSource, sourceName));
}

}  // namespace orv::fx
