#include "GLStateContract.h"

#include <GL/glew.h>

#include <cstdio>

#include "ScopedGL.h"

namespace host {

void ContractStateAfterCall(const GLStateSnapshot& before, GLStateSnapshot* expected) {
    expected->drawFramebuffer = before.drawFramebuffer;
    expected->readFramebuffer = before.readFramebuffer;
    expected->viewport = before.viewport;
    // Hosts do not check the scissor, but a plug-in has no business changing it either.
    expected->scissorTest = before.scissorTest;
    expected->scissorBox = before.scissorBox;

    expected->program = 0;
    expected->activeTexture = GL_TEXTURE0;
    expected->textureUnits.resize(before.textureUnits.size());
    for (auto& unit : expected->textureUnits) unit.fill(0);
    expected->buffers.fill(0);
    expected->vertexArray = 0;
    expected->blend = false;
    expected->blendEquationRGB = GL_FUNC_ADD;
    expected->blendEquationAlpha = GL_FUNC_ADD;
    expected->blendSourceRGB = GL_ONE;
    expected->blendDestinationRGB = GL_ZERO;
    expected->blendSourceAlpha = GL_ONE;
    expected->blendDestinationAlpha = GL_ZERO;
    expected->depthTest = false;
    expected->depthMask = true;
    expected->depthFunction = GL_LESS;
    expected->colorMask = {true, true, true, true};
    expected->cullFace = false;
    expected->frontFace = GL_CCW;
    expected->polygonMode = GL_FILL;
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
