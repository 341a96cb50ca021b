// A plug-in with exactly one video input, drawn through the effect vertex program: the quad's
// texture coordinate scaled by `maxUV` becomes `i_uv`, the part of the input texture that holds
// the picture.
#pragma once

#include "ffglqs/Plugin.h"

namespace ffglqs {

extern const char* const kEffectVertexShader;

class Effect : public Plugin {
public:
    Effect();
    ~Effect() override = default;
};

}  // namespace ffglqs
