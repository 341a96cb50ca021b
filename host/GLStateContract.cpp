#include "GLStateContract.h"

#include <GL/glew.h>

#include <cstdio>

#include "ScopedGL.h"

namespace host {

void ContractStateAfterCall(const GLStateSnapshot& before, GLStateSnapshot* expected) {
    // Hosts leave blending, scissor, culling and the like as their own drawing needs them, and
    // draw on with them after the call; only the bindings go back to the defaults.
    *expected = before;
    expected->program = 0;
    expected->activeTexture = GL_TEXTURE0;
    expected->textureUnits.resize(before.textureUnits.size());
    for (auto& unit : expected->textureUnits) unit.fill(0);
    expected->buffers.fill(0);
    expected->vertexArray = 0;
}

void GLContractCheck::CaptureBefore() {
    before_.Capture();
    // Whatever raised a flag before the call is not the plug-in's doing.
    ClearGLErrors();
}

bool GLContractCheck::CheckAfter(std::string_view call, std::vector<std::string>* violations) {
    // Read before the capture, whose own queries must not be blamed on the plug-in.
    const GLenum glError = glGetError();
    after_.Capture();
    ContractStateAfterCall(before_, &expected_);
    differences_.clear();
    if (glError != GL_NO_ERROR) differences_.push_back("GL error left behind: " + GLErrorName(glError));
    AppendGLStateDifferences(expected_, after_, &differences_);
    if (violations) {
        for (const std::string& difference : differences_)
            violations->push_back(std::string(call) + ": " + difference);
    }
    return differences_.empty();
}

std::string GLErrorName(unsigned int error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        default: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%04X", error);
            return hex;
        }
    }
}

}  // namespace host
