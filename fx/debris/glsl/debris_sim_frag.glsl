#version 410 core
// Advances the 96 debris pieces by one frame; one fragment per piece over a 96 x 1 viewport, which
// writes the piece's new state into the four state textures at once. All random choices hash only
// the piece index and `seed`.
// Units: positions and sizes in uv (y up, the effect image 1 high), velocities in uv/s, seconds.

uniform sampler2D fxTex;      // effect image: spawning needs it at least 60 % opaque
uniform sampler2D s0Tex;      // pos.xy, vel.xy
uniform sampler2D s1Tex;      // life, gravity, angle, spin
uniform sampler2D s2Tex;      // size, phase seed, spawned this frame, life-span factor
uniform sampler2D s3Tex;      // depth z, depth velocity, tilt, tilt speed
uniform sampler2D physTex;    // rg body velocity
uniform sampler2D fieldTex;   // r mask, g small blur, b large blur
uniform sampler2D motionTex;  // r motion history
uniform float useMotion;

uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float aspect;

uniform float mG;
uniform float mTau;
uniform float mInherit;
uniform float mPop;
uniform float mSpin;
uniform float mLife;
uniform float mSizeMin;
uniform float mSizeMax;
uniform float mSpawn;
uniform float mDrip;
uniform float mTurb;
uniform float mSizeBy;
uniform float mRest;
uniform float mFric;
uniform float mCollide;
uniform float mFloor;

in vec2 uv;
layout(location = 0) out vec4 s0Out;
layout(location = 1) out vec4 s1Out;
layout(location = 2) out vec4 s2Out;
layout(location = 3) out vec4 s3Out;

const int kProbes = 24;
const float kGradientStep = 0.004;
const float kBodyDepth = 0.28;   // pieces further off the body's plane pass it by
const float kSettleSpeed = 0.06; // slower bounces off the floor stop
const float kPi = 3.14159;

float h21(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

float largeBlur(vec2 p) { return texture(fieldTex, p).b; }

vec2 largeBlurGradient(vec2 p) {
    return vec2(largeBlur(p + vec2(kGradientStep, 0.0)) - largeBlur(p - vec2(kGradientStep, 0.0)),
                largeBlur(p + vec2(0.0, kGradientStep)) - largeBlur(p - vec2(0.0, kGradientStep)));
}

struct Piece {
    vec2 pos;
    vec2 vel;
    float life;
    float grav;
    float ang;
    float spin;
    float size;
    float sd;
    float spawned;
    float lifeS;  // as stored; 0.1 or less reads as 1
    float z;
    float vz;
    float tilt;
    float tspd;
};

void collideWithBody(inout Piece p) {
    vec4 fc = texture(fieldTex, p.pos);
    if (fc.r <= 0.5) return;
    vec2 gn = largeBlurGradient(p.pos);
    vec2 gP = vec2(gn.x / aspect, gn.y);
    float gl = length(gP);
    if (gl <= 1e-6) return;
    vec2 n = -gP / gl;
    vec2 vP = vec2(p.vel.x * aspect, p.vel.y);
    vec2 bP = texture(physTex, p.pos).rg * 1.6;
    bP.x *= aspect;
    vec2 vr = vP - bP;
    float vn = dot(vr, n);
    if (vn < 0.0) {
        vec2 vt = vr - vn * n;
        float r = mRest * mCollide;
        float fr = mFric * mCollide;
        vr = -r * vn * n + vt * (1.0 - fr);
        // Grazing hits make the piece tumble.
        p.spin += (vt.x * n.y - vt.y * n.x) * 40.0 * fr;
        p.tspd += abs(vn) * 6.0 * fr;
        vP = bP + vr;
        p.vel = vec2(vP.x / aspect, vP.y);
    }
    float pen = max((fc.g - 0.5) * 0.03, 0.0) + 0.004;
    p.pos += vec2(n.x / aspect, n.y) * pen * mCollide;
}

void landOnFloor(inout Piece p) {
    float fy = 0.03 + p.size * 0.5;
    if (p.pos.y >= fy) return;
    p.pos.y = fy;
    if (p.vel.y < 0.0) {
        p.vel.y = -p.vel.y * mRest;
        if (p.vel.y < kSettleSpeed) p.vel.y = 0.0;
        p.vel.x *= 1.0 - mFric * 0.7;
        p.spin *= 0.4;
        p.tspd *= 0.3;
    }
    p.vel.x *= exp(-dt * 6.0 * mFric);
    p.tilt = mix(p.tilt, floor(p.tilt / kPi + 0.5) * kPi, 0.25);
}

void advance(inout Piece p, float fi) {
    float sizeMid = 0.5 * (mSizeMin + mSizeMax);
    float tau = mTau * clamp(p.size / max(sizeMid, 1e-4), 0.35, 2.8);
    float k = exp(-dt / tau);
    vec2 gv = vec2(0.0, -p.grav * tau);
    vec2 v0 = p.vel;
    p.vel = gv + (v0 - gv) * k;
    p.vel += (vec2(h21(vec2(fi, seed)), h21(vec2(seed, fi + 5.0))) - 0.5) * mTurb * vec2(1.0 / aspect, 1.0) *
             sqrt(dt) * 4.0;
    // Exact integral of the drag motion; the turbulence kick enters from the next frame on.
    p.pos += gv * dt + (v0 - gv) * tau * (1.0 - k);
    float age = (1.0 - p.life) * mLife;

    if (mCollide > 0.0 && age > 0.08 && abs(p.z) < kBodyDepth) collideWithBody(p);
    // Rising and floating pieces never meet the floor.
    if (mFloor > 0.5 && mCollide > 0.0 && p.grav > 0.05) landOnFloor(p);
    if (mCollide > 0.0) {
        if (p.pos.x < 0.0 && p.vel.x < 0.0) {
            p.pos.x = 0.0;
            p.vel.x = -p.vel.x * mRest;
        }
        if (p.pos.x > 1.0 && p.vel.x > 0.0) {
            p.pos.x = 1.0;
            p.vel.x = -p.vel.x * mRest;
        }
    }

    p.vz *= k;
    p.z = clamp(p.z + p.vz * dt, -1.1, 3.0);
    p.ang += p.spin * dt;
    p.spin *= exp(-dt / 1.5);
    p.tilt += p.tspd * dt;
    p.tspd *= exp(-dt / 2.0);
    float lifeS = p.lifeS > 0.1 ? p.lifeS : 1.0;
    p.life -= dt / (mLife * lifeS);
    if (p.pos.x < -0.2 || p.pos.x > 1.2 || p.pos.y < -0.2 || p.pos.y > 1.35) p.life = 0.0;
}

// Tries up to kProbes random points for a moving edge of the body and is born at the first.
void spawn(inout Piece p, float fi) {
    for (int k = 0; k < kProbes; ++k) {
        float fk = float(k);
        vec2 c = vec2(h21(vec2(fi * 1.37 + fk, seed * 1.1)), h21(vec2(fk * 2.11 + fi, seed * 1.7 + 3.0)));
        vec2 bv = texture(physTex, c).rg * 1.6;
        float spd = length(bv * vec2(aspect, 1.0));
        // 1 where the large blur crosses one half: on the silhouette.
        float edge = 1.0 - abs(texture(fieldTex, c).b - 0.5) * 2.0;
        float mot = useMotion > 0.5 ? texture(motionTex, c).r : 1.0;
        if (edge < 0.35 || mot < 0.3 || texture(fxTex, c).a < 0.6) continue;
        vec2 gn = largeBlurGradient(c);
        float gnl = length(gn);
        vec2 nout = gnl > 1e-5 ? -gn / gnl : vec2(0.0);
        bool still = spd < 0.15;
        bool drip = mDrip > 0.0 && nout.y < -0.55 && still;
        if (still && !drip) continue;
        if (drip && h21(vec2(fi + 3.0, seed * 2.3)) > 0.25) continue;

        vec4 hh = vec4(h21(vec2(fi, seed + 7.0)), h21(vec2(fi + 9.0, seed)), h21(vec2(seed, fi * 3.0)),
                       h21(vec2(seed * 0.7, fi + 11.0)));
        float strong = smoothstep(0.15, 1.2, spd);
        p.pos = c;
        p.z = 0.0;
        p.life = 1.0;
        p.ang = 0.0;
        p.tilt = 0.0;
        p.spawned = 1.0;

        vec2 inherited = bv * mInherit * inertia;
        if (drip) {
            p.vel = vec2(0.0, -0.05);
            p.vz = 0.0;
        } else {
            p.vel = inherited +
                    nout * (mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong)) * vec2(1.0 / aspect, 1.0) * inertia +
                    (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
            p.vz = (hh.w - 0.5) * 2.0 * (mPop * 1.8 + 0.15) * (0.4 + strong) * inertia;
        }
        p.grav = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
        p.spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
        p.tspd = (hh.z - 0.5) * 2.0 * (mSpin * 1.2 + 0.4) * (0.4 + strong);

        float sMid = 0.5 * (mSizeMin + mSizeMax);
        float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
        float size = mix(sMid, target, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z);
        // A wide log-normal spread: tiny bits and a few big chunks.
        size *= exp((hh.w - 0.5) * 1.9);
        p.size = clamp(size, mSizeMin * 0.4, mSizeMax * 2.0);
        if (!drip) {
            // Light pieces are flung harder, heavy ones lag.
            float massK = clamp(p.size / max(sMid, 1e-4), 0.4, 2.5);
            p.vel = (p.vel - inherited) / sqrt(massK) + inherited * (0.7 + 0.6 * fract(hh.y * 5.3));
        }
        p.lifeS = 0.6 + 0.8 * fract(hh.x * 7.31 + hh.w);
        p.sd = hh.x * 97.0;
        return;
    }
}

void main() {
    int i = int(gl_FragCoord.x);
    float fi = float(i);
    ivec2 texel = ivec2(i, 0);
    vec4 s0 = texelFetch(s0Tex, texel, 0);
    vec4 s1 = texelFetch(s1Tex, texel, 0);
    vec4 s2 = texelFetch(s2Tex, texel, 0);
    vec4 s3 = texelFetch(s3Tex, texel, 0);
    Piece p = Piece(s0.xy, s0.zw, s1.r, s1.g, s1.b, s1.a, s2.r, s2.g, 0.0, s2.a, s3.r, s3.g, s3.b, s3.a);

    if (p.life > 0.0) {
        advance(p, fi);
    } else {
        p.life = 0.0;
        // A piece born now starts moving on the next frame.
        if (h21(vec2(fi, seed)) < min(amount * 0.6 * mSpawn, 0.95)) spawn(p, fi);
    }

    s0Out = vec4(p.pos, p.vel);
    s1Out = vec4(max(p.life, 0.0), p.grav, p.ang, p.spin);
    s2Out = vec4(p.size, p.sd, p.spawned, p.lifeS);
    s3Out = vec4(p.z, p.vz, p.tilt, p.tspd);
}
