// The texture unit of each sampler the framework binds for the programs built from an effect's
// text (main, pre and state). A sampler keeps its unit between frames, so a texture left unbound
// in a frame reads as its own empty unit, never as another sampler's picture.
#pragma once

#include <GL/glew.h>

#include "ffglex/FrameSampler.h"

namespace orv::fx::units {

constexpr GLuint kInput = 0;
constexpr GLuint kMaskField = 1;
constexpr GLuint kMotionField = 3;
constexpr GLuint kPre = 4;
constexpr GLuint kPhysField = 5;
constexpr GLuint kReveal = 6;
constexpr GLuint kState = 8;
constexpr GLuint kFirstEcho = 9;  // the past frames take this unit and the next three
constexpr GLuint kInertiaField = 15;
static_assert(kInertiaField < ffglex::kFrameSamplerUnits, "every unit is read through the frame's sampler");

}  // namespace orv::fx::units
