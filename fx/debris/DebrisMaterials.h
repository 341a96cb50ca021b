// The ten debris materials: per-material constants handed to the debris shaders as uniforms of
// the same names, and the rules that turn the "Material" and "Debris" values into a row.
#pragma once

#include <array>

namespace orv::fx::debris {

// Units: positions and sizes in uv heights (the effect image is 1 high), times in seconds,
// velocities in uv per second.
struct Material {
    float mG;         // gravity, uv/s^2; below 0 rises; 0 up to 0.5 means a small random drift
    float mTau;       // drag time constant, s
    float mInherit;   // share of the body's velocity taken at birth
    float mPop;       // outward kick off the surface at birth
    float mSpin;      // spin at birth, rad/s scale
    float mFlutA;     // flutter amplitude
    float mFlutW;     // flutter angular frequency, rad/s
    float mStretch;   // stretch along the motion
    float mExpand;    // growth over the life
    float mTwinkle;   // twinkle strength
    float mAdditive;  // emissive share of the gas shape
    float mLife;      // base lifetime, s
    float mSizeMin;   // smallest typical half-extent, uv
    float mSizeMax;   // largest typical half-extent, uv
    float mSpawn;     // spawn-rate factor
    float mDrip;      // drips from still undersides when above 0
    float mQuant;     // snaps to a pixel grid when above 0.5
    float mTurb;      // random turbulent push
    int mShape;       // shape drawn by the render shader
    float mSizeBy;    // violent motion moves the size towards mSizeMax (above 0) or mSizeMin
    float mRest;      // restitution of bounces
    float mFric;      // friction
    float mCollide;   // collision strength, scaled by "Collide"
};

constexpr int kMaterialCount = 10;

// Rows in "Material" option order from "Fragment" (index 2) on.
extern const std::array<Material, kMaterialCount> kMaterials;

// "Material" taken to the nearest integer, halves away from zero; values that are not finite
// count as "None" (0).
int MaterialIndex(float materialValue);

// Debris runs when a material other than "None" is chosen and the amount is above 0.001.
bool DebrisWanted(int materialIndex, float amount);

// Index 1 ("Auto") and below take the effect's automatic row; above, index - 2. Clamped to 0..9.
int MaterialRow(int materialIndex, int autoMaterial);

}  // namespace orv::fx::debris
