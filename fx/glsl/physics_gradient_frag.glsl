#version 410 core
// The tracked signal's spatial gradient and temporal derivative, once per position and frame, for
// the physics window, which would otherwise take each of them up to nine times from neighbouring
// texels. The target is the field grid plus a border of kMargin texels on every side; the border
// holds what edge-clamped sampling gives beyond the grid, so the window needs no clamping.
// Units: gx, gy in signal per uv, gt in signal per second. Written to a full-float target.

uniform sampler2D fieldTex;  // stabilised mask field of this frame
uniform sampler2D physVTex;  // b soft mask, a luma of the frame that wrote it (last frame)
uniform vec2 fieldTexel;
uniform float dt;

layout(location = 0) out vec4 gradientOut;

const int kMargin = 3;  // the physics window's reach in texels

// The tracked signal: mostly the soft mask, a little luma.
float signalOf(vec4 field) { return 0.75 * field.g + 0.25 * field.a; }

float signalAt(ivec2 p, ivec2 last) { return signalOf(texelFetch(fieldTex, clamp(p, ivec2(0), last), 0)); }

void main() {
    ivec2 last = textureSize(fieldTex, 0) - 1;
    ivec2 p = ivec2(gl_FragCoord.xy) - kMargin;
    float gx = (signalAt(p + ivec2(1, 0), last) - signalAt(p - ivec2(1, 0), last)) / (2.0 * fieldTexel.x);
    float gy = (signalAt(p + ivec2(0, 1), last) - signalAt(p - ivec2(0, 1), last)) / (2.0 * fieldTexel.y);
    vec4 previous = texelFetch(physVTex, clamp(p, ivec2(0), last), 0);
    float gt = (signalAt(p, last) - (0.75 * previous.b + 0.25 * previous.a)) / dt;
    gradientOut = vec4(gx, gy, gt, 0.0);
}
