// How many GL objects of each kind live in the current context. GL cannot list its objects, so
// every name from 1 up to a bound is asked for: the bound is far above what a test run makes
// and above the next name the driver would hand out.
#pragma once

#include <string>

namespace orv::soak {

struct GLObjectCensus {
    long textures = 0;
    long framebuffers = 0;
    long renderbuffers = 0;
    long programs = 0;
    long shaders = 0;
    long buffers = 0;
    long vertexArrays = 0;
    long queries = 0;

    bool operator==(const GLObjectCensus& other) const;
    std::string Text() const;
};

GLObjectCensus TakeGLObjectCensus();

}  // namespace orv::soak
