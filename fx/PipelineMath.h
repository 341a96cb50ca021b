// The numbers the frame pipeline derives each frame: render scale and size, field-grid size,
// frame interval, per-frame rates of time-based smoothing, and the bar clock.
#pragma once

#include "PipelineState.h"

namespace orv::fx {

constexpr int kFieldWidth = 480;
// The grid of a 9:16 portrait layer (480 x 853) stays whole; taller layers get a narrower grid of
// this height, so the field passes of a thin layer never cost more than a portrait one's.
constexpr int kMaxFieldHeight = 854;
constexpr int kMinFieldSide = 16;
// 3840 x 2160: larger outputs are drawn at about this pixel count under the "Auto" scale.
constexpr double kAutoScalePixels = 8294400.0;
// Above this many rendered pixels the inertia low-pass runs once on the field grid (kInertiaFS).
constexpr double kInertiaFS = 4000000.0;

struct Size {
    int width;
    int height;
};

// Rounded to the nearest integer, halves away from zero.
int Nearest(double x);

float AutoRenderScale(int viewportWidth, int viewportHeight);
// From the "Render_Scale" option index: 1 full, 2 75 %, 3 50 %; anything else is automatic.
float RenderScale(float optionValue, int viewportWidth, int viewportHeight);
Size RenderSize(int viewportWidth, int viewportHeight, float scale);
// The field grid keeps the aspect of the size the host last gave: 480 texels wide, or
// kMaxFieldHeight high for layers taller than 9:16; each side at least kMinFieldSide.
Size FieldSize(int hostWidth, int hostHeight);
bool IsLargeOutput(bool genericInertia, Size renderSize);

// Past frames and the state memory are held to 1920 x 1080 pixels whatever the viewport.
constexpr double kMemoryPixels = 2073600.0;
// Scaled down by a common factor (truncated, each side at least 8) when above `pixels`.
Size FitWithin(Size size, double pixels);
// max(8, nearest(side x scale)) per side, within kMemoryPixels.
Size MemorySize(int viewportWidth, int viewportHeight, float scale);
// The pre pass never drops below the render size up to 720 lines, nor below 720 lines above
// that; then within max(4096, budget) pixels. A fixed size (width > 0) replaces the result.
Size PreSize(Size renderSize, float scale, double pixelBudget, Size fixed);

// The host's step in seconds since the last frame, clamped to [1/240, 1/15]; 1/60 on a restart
// (which it clears) and for a step that is missing (NaN), zero or backwards.
float NextFrameInterval(bool& restart, double step);

// Constants stated per 1/60 s, raised to the frame's length so their effect per second holds.
float PerFrame(float ratePer60th, float interval);
// ce of the stabilisers: (0.9 * Edge_Smooth) per 1/60 s.
float StabiliserFollow(float edgeSmooth, float interval);
// Trail decay of the motion and reveal passes: clamp(decay, 0, 0.999) per 1/60 s.
float TrailDecay(float decay, float interval);

// Counts a bar whenever the phase falls back by more than half; returns counter + phase.
float AdvanceBarClock(BarClock& clock, float phase);

}  // namespace orv::fx
