// Kept as the yardstick for the physics pass: the direct form its derivative pre-pass replaced.
#version 410 core
// Body velocity by regularised Lucas-Kanade flow on the soft mask and luma, spread over the body,
// and a damped spring driven against the body's acceleration. One draw writes both results: the
// spring's memory (physVTex) to colour attachment 0 and the field effects read to attachment 1.
// The direct form: every window tap samples the mask field and physVTex itself.
// Units: velocities in uv per second, displacement in uv, dt in seconds.

uniform sampler2D fieldTex;  // stabilised mask field of this frame
uniform sampler2D physTex;   // rg body velocity, ba spring displacement (last frame)
uniform sampler2D physVTex;  // rg spring velocity, b soft mask, a luma (last frame)
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;

in vec2 uv;
layout(location = 0) out vec4 springOut;  // physVTex
layout(location = 1) out vec4 fieldOut;   // physField

const float kWindowStep = 1.5;    // texels between window taps
const float kSpreadRadius = 2.5;  // texels to the neighbour ring
const float kMaxFlow = 4.0;
const float kMaxAcceleration = 6.0;
const float kMaxDisplacement = 0.08;
const float kStiffness = 101.0;   // about 1.6 Hz
const float kDampingRatio = 0.35; // visibly overshoots
const float kAccelerationGain = 3.0;

float signalAt(vec2 p) {
    vec4 f = texture(fieldTex, p);
    return 0.75 * f.g + 0.25 * f.a;
}

float previousSignalAt(vec2 p) {
    vec4 v = texture(physVTex, p);
    return 0.75 * v.b + 0.25 * v.a;
}

// Flow from the window sums; returns the trace of the structure tensor in .z.
vec3 lucasKanade(vec2 e) {
    float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec2 q = uv + vec2(float(i), float(j)) * e * kWindowStep;
            float gx = (signalAt(q + vec2(e.x, 0.0)) - signalAt(q - vec2(e.x, 0.0))) / (2.0 * e.x);
            float gy = (signalAt(q + vec2(0.0, e.y)) - signalAt(q - vec2(0.0, e.y))) / (2.0 * e.y);
            float gt = (signalAt(q) - previousSignalAt(q)) / dt;
            float w = exp(-float(i * i + j * j) * 0.25);
            sxx += gx * gx * w;
            sxy += gx * gy * w;
            syy += gy * gy * w;
            sxt += gx * gt * w;
            syt += gy * gt * w;
        }
    }
    // Tikhonov regularisation settles the aperture problem along straight edges.
    float tr = sxx + syy;
    float lambda = tr * 0.02 + 1e-3;
    float det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
    vec2 vn = -vec2((syy + lambda) * sxt - sxy * syt, (sxx + lambda) * syt - sxy * sxt) / max(det, 1e-6);
    vn = clamp(vn, -kMaxFlow, kMaxFlow);
    // Keying and sensor noise is not motion.
    vn *= smoothstep(0.03, 0.09, length(vn));
    return vec3(vn, tr);
}

// Velocity of the neighbour ring, preferring texels inside the body so limbs move as a whole.
vec2 spreadVelocity(vec2 e) {
    vec2 sum = vec2(0.0);
    float weight = 0.0;
    for (int k = 0; k < 8; ++k) {
        float angle = 6.2831853 * float(k) / 8.0;
        vec2 q = uv + vec2(cos(angle), sin(angle)) * e * kSpreadRadius;
        float w = 0.3 + texture(fieldTex, q).g;
        sum += w * texture(physTex, q).rg;
        weight += w;
    }
    return sum / weight;
}

void main() {
    vec2 e = fieldTexel;
    vec4 field = texture(fieldTex, uv);
    vec4 previous = texture(physTex, uv);
    vec4 springPrevious = texture(physVTex, uv);

    vec3 flow = lucasKanade(e);
    float trust = smoothstep(20.0, 200.0, flow.z) * warm;

    // The body keeps its velocity longer (1.5 per second) than empty space (4 per second).
    float inside = smoothstep(0.3, 0.7, field.g);
    float keep = exp(-dt * mix(4.0, 1.5, inside));
    vec2 vel = mix(mix(spreadVelocity(e), previous.rg, 0.35) * keep, flow.xy, trust * 0.6) * warm;

    vec2 acc = clamp((vel - previous.rg) / dt, -kMaxAcceleration, kMaxAcceleration);
    float damping = 2.0 * kDampingRatio * sqrt(kStiffness);
    vec2 springVel = springPrevious.rg +
                     (-kStiffness * previous.ba - damping * springPrevious.rg -
                      acc * kAccelerationGain * inertia) * dt;
    vec2 displacement = clamp(previous.ba + springVel * dt, -kMaxDisplacement, kMaxDisplacement);

    springOut = vec4(springVel * warm, field.g, field.a);
    fieldOut = vec4(vel, displacement * warm);
}
