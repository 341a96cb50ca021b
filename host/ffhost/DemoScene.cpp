#include "DemoScene.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ffhost {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The figure with its waving arm needs this many frame heights of width.
constexpr double kNarrowestAspect = 0.8;
// Whole numbers of strides and waves per loop, so the loop has no seam.
constexpr double kStridesPerSecond = 9.0 / DemoScene::kLoopSeconds;
constexpr double kWavesPerSecond = 18.0 / DemoScene::kLoopSeconds;

struct Vec2 {
    double x, y;
};

// Body coordinates in frame heights: x to the person's side, y up, z the way the person faces.
struct Vec3 {
    double x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }

double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

double Smoothstep(double edge0, double edge1, double v) {
    const double t = Clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

Vec3 Normalised(Vec3 v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0 ? v * (1.0 / length) : Vec3{0.0, -1.0, 0.0};
}

Vec3 Mix(Vec3 a, Vec3 b, double t) { return a * (1.0 - t) + b * t; }

// A limb swinging forward and back: `angle` in radians from straight down, positive forward.
Vec3 SwingDirection(double angle) { return {0.0, -std::cos(angle), std::sin(angle)}; }

// A limb raised sideways: `angle` in radians from straight down, towards side `side` (±1).
Vec3 RaiseDirection(double angle, double side) { return {side * std::sin(angle), -std::cos(angle), 0.0}; }

// Where the person is and what it is doing at one moment.
struct Pose {
    double centreX;  // frame heights from the left edge
    double yaw;      // 0 faces the viewer, +π/2 walks to the right
    double gait;     // 0 standing, 1 full stride
    double stride;   // stride phase, radians
    double wave;     // 0 arm down, 1 waving
    double seconds;
};

Pose PoseAt(double seconds, double aspect) {
    // Shifted so the first turn and wave come 1.5 s in, within a short render.
    const double loop = 2.0 * kPi * (seconds + 0.5) / DemoScene::kLoopSeconds;
    const double heading = Clamp(2.0 * std::cos(loop), -1.0, 1.0);
    const double travel = std::max(0.0, 0.5 * aspect - 0.4);
    Pose pose;
    pose.centreX = 0.5 * aspect + travel * std::sin(loop);
    pose.yaw = 0.5 * kPi * heading;
    pose.gait = std::fabs(heading);
    pose.stride = 2.0 * kPi * kStridesPerSecond * seconds;
    pose.wave = Smoothstep(0.3, 1.0, 1.0 - pose.gait);
    pose.seconds = seconds;
    return pose;
}

struct Colour {
    double r, g, b;
};

constexpr Colour kSkin{0.88, 0.69, 0.56};
constexpr Colour kShirt{0.86, 0.36, 0.20};
constexpr Colour kTrousers{0.22, 0.24, 0.36};
constexpr Colour kShoes{0.10, 0.09, 0.08};
constexpr Colour kHair{0.22, 0.14, 0.09};
constexpr Colour kEyes{0.06, 0.05, 0.05};

enum class Finish { Plain, Striped, Head };

// One body part on screen: a capsule from `a` (radius `ra`) to `b` (radius `rb`).
struct Part {
    Vec2 a, b;
    double ra, rb;
    Colour colour;
    Finish finish;
    double depth;  // larger is nearer the viewer
    bool visible;
};

constexpr int kPartCount = 16;
using Parts = std::array<Part, kPartCount>;

class Figure {
public:
    explicit Figure(const Pose& pose)
        : pose_(pose), cosYaw_(std::cos(pose.yaw)), sinYaw_(std::sin(pose.yaw)) {}

    Parts Build() const;

private:
    Vec2 Screen(Vec3 p) const { return {pose_.centreX + p.x * cosYaw_ + p.z * sinYaw_, p.y}; }
    double Depth(Vec3 p) const { return -p.x * sinYaw_ + p.z * cosYaw_; }

    // Parts on the far side of the body are shaded darker, so the two legs read apart.
    Colour Shaded(Colour c, double depth) const {
        const double f = 1.0 - 0.2 * Clamp(-depth / 0.1, 0.0, 1.0);
        return {c.r * f, c.g * f, c.b * f};
    }

    Part Segment(Vec3 from, Vec3 to, double ra, double rb, Colour colour, Finish finish, double bias) const {
        const double depth = Depth((from + to) * 0.5) + bias;
        return {Screen(from), Screen(to), ra, rb, Shaded(colour, depth), finish, depth, true};
    }

    void AddLeg(Parts& parts, int& n, double side, double phase) const;
    void AddArm(Parts& parts, int& n, double side, double phase, double wave) const;

    // Half width of an elliptic body section seen from the current yaw.
    double SectionRadius(double halfWidth, double halfDepth) const {
        return std::sqrt(halfWidth * halfWidth * cosYaw_ * cosYaw_ +
                         halfDepth * halfDepth * sinYaw_ * sinYaw_);
    }

    Pose pose_;
    double cosYaw_, sinYaw_;
};

constexpr double kGround = 0.07;
constexpr double kHipY = 0.49;
constexpr double kThigh = 0.20;
constexpr double kShin = 0.19;
constexpr double kShoulderY = 0.715;
constexpr double kUpperArm = 0.15;
constexpr double kForearm = 0.14;
constexpr double kHeadY = 0.805;
constexpr double kHeadRadius = 0.058;

void Figure::AddLeg(Parts& parts, int& n, double side, double phase) const {
    const double bob = 0.008 * pose_.gait * std::cos(2.0 * pose_.stride);
    const double thighAngle = 0.42 * pose_.gait * std::sin(phase);
    const double kneeBend = pose_.gait * (0.08 + 0.6 * std::max(0.0, std::cos(phase)));
    const Vec3 hip{side * 0.05, kHipY + bob, 0.0};
    const Vec3 knee = hip + SwingDirection(thighAngle) * kThigh;
    const Vec3 ankle = knee + SwingDirection(thighAngle - kneeBend) * kShin;
    const Vec3 toe = ankle + Vec3{0.0, -0.012, 0.065};
    parts[n++] = Segment(hip, knee, 0.042, 0.032, kTrousers, Finish::Plain, 0.0);
    parts[n++] = Segment(knee, ankle, 0.032, 0.025, kTrousers, Finish::Plain, 0.0);
    parts[n++] = Segment(ankle + Vec3{0.0, 0.0, -0.012}, toe, 0.022, 0.018, kShoes, Finish::Plain, 0.004);
}

void Figure::AddArm(Parts& parts, int& n, double side, double phase, double wave) const {
    const Vec3 shoulder{side * 0.1, kShoulderY + 0.008 * pose_.gait * std::cos(2.0 * pose_.stride), 0.0};
    const double swing = -0.38 * pose_.gait * std::sin(phase);
    const double wag = 0.45 * std::sin(2.0 * kPi * kWavesPerSecond * pose_.seconds);
    const Vec3 upper = Normalised(Mix(SwingDirection(swing), RaiseDirection(1.9, side), wave));
    const Vec3 lower = Normalised(
        Mix(SwingDirection(swing + 0.12 + 0.25 * pose_.gait), RaiseDirection(kPi - 0.35 + wag, side), wave));
    const Vec3 elbow = shoulder + upper * kUpperArm;
    const Vec3 wrist = elbow + lower * kForearm;
    // Arms hang beside the torso: a small forward bias keeps them in front of it when facing.
    parts[n++] = Segment(shoulder, elbow, 0.032, 0.026, kShirt, Finish::Striped, 0.03);
    parts[n++] = Segment(elbow, wrist, 0.024, 0.027, kSkin, Finish::Plain, 0.03);
}

Parts Figure::Build() const {
    Parts parts{};
    int n = 0;
    const double bob = 0.008 * pose_.gait * std::cos(2.0 * pose_.stride);
    AddLeg(parts, n, -1.0, pose_.stride);
    AddLeg(parts, n, 1.0, pose_.stride + kPi);
    AddArm(parts, n, -1.0, pose_.stride, 0.0);
    AddArm(parts, n, 1.0, pose_.stride + kPi, pose_.wave);

    const double hipRadius = SectionRadius(0.075, 0.052);
    parts[n++] = Segment({-0.05, kHipY + bob, 0.0}, {0.05, kHipY + bob, 0.0}, 0.06, 0.06, kTrousers,
                         Finish::Plain, -0.01);
    parts[n++] = Segment({0.0, 0.56 + bob, 0.0}, {0.0, 0.64 + bob, 0.0}, hipRadius,
                         SectionRadius(0.092, 0.056), kShirt, Finish::Striped, 0.0);
    parts[n++] =
        Segment({0.0, 0.70 + bob, 0.0}, {0.0, 0.77 + bob, 0.0}, 0.024, 0.022, kSkin, Finish::Plain, -0.001);
    const Vec3 head{0.0, kHeadY + bob, 0.0};
    parts[n++] = Segment(head, head, kHeadRadius, kHeadRadius, kSkin, Finish::Head, 0.01);

    for (double side : {-1.0, 1.0}) {
        const Vec3 eye{side * 0.021, kHeadY + bob + 0.008, 0.052};
        Part dot = Segment(eye, eye, 0.0075, 0.0075, kEyes, Finish::Plain, 0.0);
        dot.depth = parts[n - 1].depth + 0.001;
        dot.colour = kEyes;
        dot.visible = Depth(eye) > 0.012;
        parts[n++] = dot;
    }
    std::stable_sort(parts.begin(), parts.begin() + n,
                     [](const Part& l, const Part& r) { return l.depth < r.depth; });
    return parts;
}

// Where p lies against a capsule: its distance from the outline (negative inside), and its
// offset from the axis with the local radius, from which `Across` finds where across the limb it is.
struct CapsuleHit {
    double distance;
    Vec2 offset;
    double radius;
};

CapsuleHit HitCapsule(const Part& part, Vec2 p) {
    const Vec2 axis{part.b.x - part.a.x, part.b.y - part.a.y};
    const double lengthSquared = axis.x * axis.x + axis.y * axis.y;
    const double t =
        lengthSquared > 0.0
            ? Clamp(((p.x - part.a.x) * axis.x + (p.y - part.a.y) * axis.y) / lengthSquared, 0.0, 1.0)
            : 0.0;
    const Vec2 offset{p.x - (part.a.x + axis.x * t), p.y - (part.a.y + axis.y * t)};
    const double radius = part.ra + (part.rb - part.ra) * t;
    const double distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    return {distance - radius, offset, radius};
}

// The offset from the axis in units of the local radius.
Vec2 Across(const CapsuleHit& hit) { return {hit.offset.x / hit.radius, hit.offset.y / hit.radius}; }

// Light from the upper left on a round limb: bright along the axis, darker at the rim.
double Shade(Vec2 across) {
    const double r2 = std::min(1.0, across.x * across.x + across.y * across.y);
    const double facing = std::sqrt(1.0 - r2);
    return Clamp(0.45 + 0.4 * facing + 0.25 * (-0.55 * across.x + 0.83 * across.y), 0.0, 1.25);
}

// How a part's finish looks along one row: the shirt's stripes run across it, and which way
// the head is turned sets where its hair shows.
struct RowFinish {
    double stripe;
    double sinYaw;
};

RowFinish FinishOfRow(const Part& part, double y, const Pose& pose) {
    RowFinish row{1.0, 0.0};
    if (part.finish == Finish::Striped) row.stripe = 0.86 + 0.14 * std::sin(y * 2.0 * kPi * 30.0);
    if (part.finish == Finish::Head) row.sinYaw = std::sin(pose.yaw);
    return row;
}

Colour Surface(const Part& part, Vec2 across, const RowFinish& row) {
    Colour c = part.colour;
    if (part.finish == Finish::Striped) {
        c = {c.r * row.stripe, c.g * row.stripe, c.b * row.stripe};
    } else if (part.finish == Finish::Head) {
        // Hair covers the crown, and the back of the head as the person turns away.
        const double back = -across.x * row.sinYaw;
        const double hair = std::max(Smoothstep(0.2, 0.35, across.y),
                                     Smoothstep(0.2, 0.4, back) * Smoothstep(-0.7, -0.4, across.y));
        c = {c.r + (kHair.r - c.r) * hair, c.g + (kHair.g - c.g) * hair, c.b + (kHair.b - c.b) * hair};
    }
    const double s = Shade(across);
    return {std::min(1.0, c.r * s), std::min(1.0, c.g * s), std::min(1.0, c.b * s)};
}

// Nearest byte, halves rounded up: what std::lround gives for these non-negative values, without
// a library call per channel. `scaled - whole` is exact below 2^52.
std::uint8_t ToByte(double v) {
    const double scaled = Clamp(v, 0.0, 1.0) * 255.0;
    const int whole = static_cast<int>(scaled);
    return static_cast<std::uint8_t>(whole + (scaled - whole >= 0.5 ? 1 : 0));
}

// `unit` is the scene unit in pixels: the frame height, or less in frames too narrow for the
// figure, so that it always fits.
void Paint(const Part& part, const Pose& pose, int width, int height, double unit, std::uint8_t* rgba) {
    const double pixel = 1.0 / unit;
    const double reach = std::max(part.ra, part.rb) + 2.0 * pixel;
    const int x0 = std::max(0, static_cast<int>(std::floor((std::min(part.a.x, part.b.x) - reach) * unit)));
    const int x1 =
        std::min(width - 1, static_cast<int>(std::ceil((std::max(part.a.x, part.b.x) + reach) * unit)));
    const int y0 = std::max(0, static_cast<int>(std::floor((std::min(part.a.y, part.b.y) - reach) * unit)));
    const int y1 =
        std::min(height - 1, static_cast<int>(std::ceil((std::max(part.a.y, part.b.y) + reach) * unit)));
    for (int y = y0; y <= y1; ++y) {
        std::uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
        const RowFinish finish = FinishOfRow(part, (y + 0.5) * pixel, pose);
        for (int x = x0; x <= x1; ++x) {
            const Vec2 p{(x + 0.5) * pixel, (y + 0.5) * pixel};
            const CapsuleHit hit = HitCapsule(part, p);
            // One pixel wide ramp across the outline: anti-aliased at every resolution.
            const double coverage = Clamp(0.5 - hit.distance * unit, 0.0, 1.0);
            if (coverage <= 0.0) continue;
            const Colour c = Surface(part, Across(hit), finish);
            // Premultiplied "over". Colour never exceeds coverage here, and rounding keeps that
            // order, so every written pixel is valid premultiplied colour.
            std::uint8_t* px = row + x * 4;
            const double keep = 1.0 - coverage;
            px[0] = ToByte(c.r * coverage + px[0] / 255.0 * keep);
            px[1] = ToByte(c.g * coverage + px[1] / 255.0 * keep);
            px[2] = ToByte(c.b * coverage + px[2] / 255.0 * keep);
            px[3] = ToByte(coverage + px[3] / 255.0 * keep);
        }
    }
}

}  // namespace

DemoScene::DemoScene(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
    width_ = width;
    height_ = height;
}

bool DemoScene::Draw(double seconds, std::uint8_t* rgba) {
    if (width_ == 0 || !rgba || !std::isfinite(seconds)) return false;
    std::fill(rgba, rgba + static_cast<std::size_t>(width_) * height_ * 4, std::uint8_t{0});
    const double unit = std::min<double>(height_, width_ / kNarrowestAspect);
    const Pose pose = PoseAt(seconds, width_ / unit);
    for (const Part& part : Figure(pose).Build()) {
        if (part.visible) Paint(part, pose, width_, height_, unit, rgba);
    }
    return true;
}

}  // namespace ffhost
