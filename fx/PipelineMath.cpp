/*
 * Pure arithmetic with no GL calls. The render scale chosen here feeds the render, memory and
 * pre-pass sizes, and the clamped frame interval feeds the per-frame rates of the smoothing.
 */
#include "PipelineMath.h"

#include <algorithm>
#include <cmath>

namespace orv::fx {

// std::lround: 2.5 gives 3 and -2.5 gives -3.
int Nearest(double x) { return static_cast<int>(std::lround(x)); }

float AutoRenderScale(int viewportWidth, int viewportHeight) {
    const double pixels = static_cast<double>(viewportWidth) * static_cast<double>(viewportHeight);
    // An empty or negative area takes full scale rather than dividing by zero.
    if (pixels <= 1.0) return 1.0f;
    const double scale = std::sqrt(kAutoScalePixels / pixels);
    // 7680 x 4320 gives sqrt(8294400 / 33177600) = 0.5. Any result at or above 0.92, including
    // every area below 3840 x 2160, draws at full scale.
    return scale < 0.92 ? static_cast<float>(scale) : 1.0f;
}

float RenderScale(float optionValue, int viewportWidth, int viewportHeight) {
    // Non-finite values skip the rounding and go to the automatic scale.
    if (std::isfinite(optionValue)) {
        switch (Nearest(optionValue)) {
            case 1: return 1.0f;
            case 2: return 0.75f;
            case 3: return 0.5f;
            default: break;
        }
    }
    return AutoRenderScale(viewportWidth, viewportHeight);
}

Size RenderSize(int viewportWidth, int viewportHeight, float scale) {
    return {std::max(16, Nearest(viewportWidth * static_cast<double>(scale))),
            std::max(16, Nearest(viewportHeight * static_cast<double>(scale)))};
}

Size FieldSize(int hostWidth, int hostHeight) {
    const double width = std::max(1, hostWidth);
    const double height = std::max(1, hostHeight);
    // 1920 x 1080 gives 480 x 270 and 1080 x 1920 gives 480 x 853. For 1080 x 2400 the height
    // would be 1067, so the width becomes nearest(1080 x 854 / 2400) = 384.
    const int fieldHeight = std::max(kMinFieldSide, Nearest(height * kFieldWidth / width));
    if (fieldHeight <= kMaxFieldHeight) return {kFieldWidth, fieldHeight};
    return {std::max(kMinFieldSide, Nearest(width * kMaxFieldHeight / height)), kMaxFieldHeight};
}

bool IsLargeOutput(bool genericInertia, Size renderSize) {
    return genericInertia && static_cast<double>(renderSize.width) * renderSize.height > kInertiaFS;
}

Size FitWithin(Size size, double pixels) {
    const double area = static_cast<double>(size.width) * size.height;
    if (area <= pixels) return size;
    // Fitting 3840 x 2160 into 2073600 pixels gives factor 0.5 and 1920 x 1080. Truncation keeps
    // the product at or below the budget unless the floor of 8 lifts a side.
    const double factor = 1.0 / std::sqrt(area / pixels);
    return {std::max(8, static_cast<int>(size.width * factor)),
            std::max(8, static_cast<int>(size.height * factor))};
}

Size MemorySize(int viewportWidth, int viewportHeight, float scale) {
    return FitWithin({std::max(8, Nearest(viewportWidth * static_cast<double>(scale))),
                      std::max(8, Nearest(viewportHeight * static_cast<double>(scale)))},
                     kMemoryPixels);
}

Size PreSize(Size renderSize, float scale, double pixelBudget, Size fixed) {
    if (fixed.width > 0) return fixed;
    double s = scale;
    const double preHeight = renderSize.height * s;
    // A render height of 1080 at scale 0.5 would give 540 lines, so s becomes 720 / 1080 and the
    // pre pass is 720 high. A height of 600 at 0.5 takes s = 1.
    if (renderSize.height > 720 && preHeight < 720.0) {
        s = 720.0 / renderSize.height;
    } else if (renderSize.height <= 720 && preHeight < renderSize.height) {
        s = 1.0;
    }
    return FitWithin(
        {std::max(8, Nearest(renderSize.width * s)), std::max(8, Nearest(renderSize.height * s))},
        std::max(4096.0, pixelBudget));
}

float NextFrameInterval(bool& restart, double step) {
    float interval = 1.0f / 60.0f;
    // A NaN step fails step > 0.0 and keeps 1/60.
    if (!restart && step > 0.0) interval = static_cast<float>(std::clamp(step, 1.0 / 240.0, 1.0 / 15.0));
    restart = false;
    return interval;
}

// A rate of 0.9 per 1/60 s over a 1/30 s frame gives 0.9^2 = 0.81.
float PerFrame(float ratePer60th, float interval) { return std::pow(ratePer60th, 60.0f * interval); }

float StabiliserFollow(float edgeSmooth, float interval) { return PerFrame(0.9f * edgeSmooth, interval); }

float TrailDecay(float decay, float interval) { return PerFrame(std::clamp(decay, 0.0f, 0.999f), interval); }

float AdvanceBarClock(BarClock& clock, float phase) {
    // A phase of 0.95 followed by 0.02 counts a bar, since 0.45 > 0.02. A small step back, such as
    // 0.5 followed by 0.4, does not.
    if (clock.previousPhase - 0.5f > phase) clock.counter += 1.0f;
    clock.previousPhase = phase;
    return clock.counter + phase;
}

}  // namespace orv::fx
