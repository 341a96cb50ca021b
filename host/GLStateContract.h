// What an FFGL host expects of the GL state after each plug-in call that touches GL
// (instantiate, process, de-instantiate): the default bindings (program, textures, buffers,
// vertex array, texture unit 0); everything else (framebuffers, viewport, scissor, blend, depth,
// stencil, culling, polygon mode, colour mask, sRGB writes, sampler objects, clip control, sample
// mask and coverage, the host's running queries, ...) as the host set it before the call; and no
// GL error flag left raised.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "GLStateSnapshot.h"

namespace host {

// Fills `expected` with the state a plug-in must leave behind, given the state the host handed
// it. Reuses `expected`'s storage.
void ContractStateAfterCall(const GLStateSnapshot& before, GLStateSnapshot* expected);

// Captures the state around one plug-in call and lists how the call broke the contract. Keeps
// its snapshots, so checking every frame allocates nothing while the contract holds.
// "GL_INVALID_OPERATION", or the code in hex for one without a name here.
std::string GLErrorName(unsigned int error);

class GLContractCheck {
public:
    void CaptureBefore();

    // Captures the state now and appends "<call>: <difference>" for every violation, a raised GL
    // error flag included; returns true when there was none.
    bool CheckAfter(std::string_view call, std::vector<std::string>* violations);

private:
    GLStateSnapshot before_;
    GLStateSnapshot after_;
    GLStateSnapshot expected_;
    std::vector<std::string> differences_;
};

}  // namespace host
