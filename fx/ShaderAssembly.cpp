/*
 * Builds fragment program texts from an effect's body as lists of named parts, rewriting fragile
 * built-in calls to wrapper calls and renaming the effect's main. Each rewrite that changes a
 * part's text is recorded as a wrapper/built-in or new/old name pair on that part. The helpers
 * scan raw text character by character: comments are skipped only when looking for main, and
 * identifier boundaries are judged by letters, digits, '_' and a preceding '.'. Main, pre and
 * state programs share one part layout and differ only in switch block, entry name and generated
 * main.
 */
#include "ShaderAssembly.h"

#include "LibraryShaders.h"

namespace orv::fx {
namespace {

// One built-in name and the wrapper its calls are routed to.
struct GuardedCall {
    std::string_view builtin;
    std::string_view wrapper;
};

constexpr GuardedCall kGuardedCalls[] = {
    {"smoothstep", "fxSmoothstep"},
    {"normalize", "fxNormalize"},
    {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},
    {"atan", "fxAtan"},
    {"log2", "fxLog2"},
    {"log", "fxLog"},
};

constexpr std::string_view kMainEntry = "fxMainOrv";
constexpr std::string_view kUnusedEntry = "fxUnusedMainOrv";

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool StartsIdentifier(const std::string& text, std::size_t start) {
    // A preceding '.' also disqualifies the match, so a member or swizzle such as v.pow is left
    // alone.
    return start == 0 || (!IsIdentifierChar(text[start - 1]) && text[start - 1] != '.');
}

bool EndsIdentifier(const std::string& text, std::size_t end) {
    return end >= text.size() || !IsIdentifierChar(text[end]);
}

std::size_t SkipBlanks(const std::string& text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at;
}

// Only spaces and tabs may stand between the name and its bracket.
bool FollowedByCall(const std::string& text, std::size_t end) {
    end = SkipBlanks(text, end);
    return end < text.size() && text[end] == '(';
}

std::string RewriteCalls(std::string text, const GuardedCall& call) {
    std::size_t from = 0;
    // A match needs only an identifier start and a '(' after blanks; the name's end is checked by
    // that bracket, so "log(" matches but the "log" in "log2(" does not, because '2' follows it.
    while ((from = text.find(call.builtin, from)) != std::string::npos) {
        if (StartsIdentifier(text, from) && FollowedByCall(text, from + call.builtin.size())) {
            text.replace(from, call.builtin.size(), call.wrapper);
            // Searching resumes past the inserted wrapper, so its text is never scanned again.
            from += call.wrapper.size();
        } else {
            from += 1;
        }
    }
    return text;
}

// Where a comment starting at `at` ends, or `at` when none starts there.
std::size_t SkipComment(const std::string& text, std::size_t at) {
    // A line comment ends at its newline, which the scan then visits; an unterminated block
    // comment runs to the end of the text.
    if (text.compare(at, 2, "//") == 0) {
        const std::size_t end = text.find('\n', at);
        return end == std::string::npos ? text.size() : end;
    }
    if (text.compare(at, 2, "/*") == 0) {
        const std::size_t end = text.find("*/", at + 2);
        return end == std::string::npos ? text.size() : end + 2;
    }
    return at;
}

// "main", after "void" and before "()" with blanks allowed, at `at`.
bool IsMainDefinition(const std::string& text, std::size_t at) {
    // Only "void main()" with an empty parameter list counts: "void main(void)" or a newline
    // between main and its bracket is not matched, while newlines may stand between void and main.
    if (text.compare(at, 4, "main") != 0 || !StartsIdentifier(text, at) || !EndsIdentifier(text, at + 4))
        return false;
    std::size_t before = at;
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t' || text[before - 1] == '\n'))
        --before;
    // before == at means no blank stands between "void" and "main", and before < 4 leaves no room
    // for "void".
    if (before == at || before < 4 || text.compare(before - 4, 4, "void") != 0 ||
        !StartsIdentifier(text, before - 4))
        return false;
    std::size_t after = SkipBlanks(text, at + 4);
    if (after >= text.size() || text[after] != '(') return false;
    after = SkipBlanks(text, after + 1);
    return after < text.size() && text[after] == ')';
}

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

// A part whose text went through the call rewrites, remembering each name it changed.
ShaderPart RewrittenPart(std::string name, std::string text, std::vector<ShaderRename> renamed = {}) {
    for (const GuardedCall& call : kGuardedCalls) {
        std::string rewritten = RewriteCalls(text, call);
        // A rename is recorded only when that built-in actually occurred as a call.
        if (rewritten != text) renamed.push_back({std::string(call.wrapper), std::string(call.builtin)});
        text = std::move(rewritten);
    }
    return {std::move(name), std::move(text), 1, std::move(renamed)};
}

// The effect with its main renamed to `entry`, and its i_uv to fxUV when `iuvAsFxUV`.
ShaderPart EffectPart(std::string_view effect, std::string_view sourceName, std::string_view entry,
                      bool iuvAsFxUV) {
    std::vector<ShaderRename> renamed;
    std::string text = RenameFirstMain(std::string(effect), entry);
    // The entry/main pair is recorded only when a main was found and renamed.
    if (text != effect) renamed.push_back({std::string(entry), "main"});
    if (iuvAsFxUV) {
        std::string replaced = ReplaceWord(text, "i_uv", "fxUV");
        // Like the main rename, i_uv/fxUV is recorded only when some whole-word i_uv was replaced.
        if (replaced != text) renamed.push_back({"fxUV", "i_uv"});
        text = std::move(replaced);
    }
    return RewrittenPart(std::string(sourceName), std::move(text), std::move(renamed));
}

// The parts every program built from the effect shares: the guarded maths wrappers (left as they
// are, so their bodies keep calling the built-ins), then the rewritten library, effect and main.
std::vector<ShaderPart> EffectParts(ShaderPart switches, ShaderPart effect, std::string_view mainName,
                                    std::string_view mainText) {
    // The order of these five parts is the order the program text is assembled in; only the
    // wrappers part skips RewrittenPart.
    return {std::move(switches),
            {"wrappers.glsl", std::string(glsl::wrappers)},
            RewrittenPart("common_lib.glsl", std::string(glsl::common_lib)),
            std::move(effect),
            RewrittenPart(std::string(mainName), std::string(mainText))};
}

// Pre and state programs compile the effect's own main under another name and never call it;
// the effect's i_uv stays as it is.
std::vector<ShaderPart> SideProgramParts(std::string_view define, std::string_view effectSource,
                                         std::string_view sourceName, std::string_view mainName,
                                         std::string_view mainText) {
    // The switch block of a side program is its FX_PRE or FX_STATE define followed by the side
    // declarations.
    return EffectParts({"fx_switches", Join({define, glsl::side_decls})},
                       EffectPart(effectSource, sourceName, kUnusedEntry, false), mainName, mainText);
}

}  // namespace

// A plain substring test, so a longer name containing "inertia", or either word in a comment, also
// turns the generic inertia off.
bool NeedsGenericInertia(std::string_view effectSource) {
    return effectSource.find("bodyVel") == std::string_view::npos &&
           effectSource.find("inertia") == std::string_view::npos;
}

std::string RenameFirstMain(std::string text, std::string_view entry) {
    // Comments are jumped over whole, so a "void main()" inside one is never renamed.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t afterComment = SkipComment(text, at);
        if (afterComment != at) {
            at = afterComment;
        } else if (IsMainDefinition(text, at)) {
            text.replace(at, 4, entry);
            return text;
        } else {
            ++at;
        }
    }
    return text;
}

std::string ReplaceWord(std::string text, std::string_view from, std::string_view to) {
    // Without this guard, find of an empty string would return the same position forever.
    if (from.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        if (StartsIdentifier(text, at) && EndsIdentifier(text, at + from.size())) {
            text.replace(at, from.size(), to);
            // Skipping past the replacement keeps a `to` that contains `from` from being replaced
            // again.
            at += to.size();
        } else {
            at += 1;
        }
    }
    return text;
}

std::string RewriteGuardedCalls(std::string text) {
    // The same rewrites as RewrittenPart, without recording which names changed.
    for (const GuardedCall& call : kGuardedCalls) text = RewriteCalls(std::move(text), call);
    return text;
}

std::string BuildSwitchBlock(const AssemblySwitches& switches) {
    // With only genericInertia set, the block starts "#define FX_GENERIC_INERTIA 1", then
    // FX_MAKE_3D 0 and FX_MOTION_REVEAL 0, each on its own line, followed by the main
    // declarations.
    auto digit = [](bool on) { return on ? "1" : "0"; };
    return Join({"#define FX_GENERIC_INERTIA ", digit(switches.genericInertia), "\n#define FX_MAKE_3D ",
                 digit(switches.make3D), "\n#define FX_MOTION_REVEAL ", digit(switches.motionReveal), "\n",
                 glsl::main_decls});
}

std::vector<ShaderPart> MainFragmentParts(std::string_view effectSource, const AssemblySwitches& switches,
                                          std::string_view sourceName) {
    // Only the main program renames main to fxMainOrv and replaces i_uv by fxUV.
    return EffectParts({"fx_switches", BuildSwitchBlock(switches)},
                       EffectPart(effectSource, sourceName, kMainEntry, true), "main_wrapper.glsl",
                       glsl::main_wrapper);
}

std::vector<ShaderPart> PreFragmentParts(std::string_view effectSource, std::string_view sourceName) {
    // The pre program differs from the state program only in its define and generated main.
    return SideProgramParts("#define FX_PRE 1\n", effectSource, sourceName, "pre_main.glsl", glsl::pre_main);
}

std::vector<ShaderPart> StateFragmentParts(std::string_view effectSource, std::string_view sourceName) {
    return SideProgramParts("#define FX_STATE 1\n", effectSource, sourceName, "state_main.glsl",
                            glsl::state_main);
}

}  // namespace orv::fx
