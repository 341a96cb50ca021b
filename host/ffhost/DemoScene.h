// The built-in input picture: an animated, keyed person over a transparent background, drawn on
// the CPU so that a render needs no file. The person walks to and fro across the frame, turns to
// face the viewer at each end and waves there. Every frame is a pure function of its time and
// size; positions are measured in frame heights (in frames narrower than 4:5, in fifths of the
// width over four), so the scene looks the same at every resolution.
#pragma once

#include <cstdint>

namespace ffhost {

class DemoScene {
public:
    // Sides above this are refused, as no GL texture is larger.
    static constexpr int kMaxSide = 16384;

    // The scene loops after this many seconds.
    static constexpr double kLoopSeconds = 8.0;

    // A scene of one size. Invalid sizes leave it unusable (Draw then returns false).
    DemoScene(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Writes the frame at `seconds` into `rgba`: Width() × Height() premultiplied RGBA8 pixels,
    // rows from bottom to top as OpenGL stores textures. False (and nothing written) when the
    // size was invalid, `rgba` is null or `seconds` is not finite.
    bool Draw(double seconds, std::uint8_t* rgba);

private:
    int width_ = 0;
    int height_ = 0;
};

}  // namespace ffhost
