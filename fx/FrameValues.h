// The values the frame pipeline works out at the start of a frame and every pass of that frame
// reads; none of them survives the frame.
#pragma once

#include <GL/glew.h>

#include "PipelineMath.h"

namespace orv::fx {

struct FrameValues {
    GLint hostViewport[4] = {0, 0, 0, 0};
    GLuint hostTexture = 0;
    GLuint inputTexture = 0;  // the host's texture, or its stabilised copy once made
    int pictureWidth = 1;     // the host's picture, without the padding of its texture
    int pictureHeight = 1;
    // The picture's part of inputTexture: 1 once the stabilised copy, which holds the picture
    // alone, replaces the host's texture.
    float maxU = 1.0f;
    float maxV = 1.0f;
    float fieldTexelX = 1.0f / kFieldWidth;
    float fieldTexelY = 1.0f;
    float renderScale = 1.0f;
    Size renderSize = {16, 16};
    bool largeOutput = false;
    float beatClock = 0.0f;
    // False while the host keeps an occlusion query running across the call: the frame draws
    // every block instead of asking which ones to draw.
    bool blockQueries = true;

    int HostWidth() const { return hostViewport[2]; }
    int HostHeight() const { return hostViewport[3]; }
    void SetHostViewport() const {
        glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
    }
};

}  // namespace orv::fx
