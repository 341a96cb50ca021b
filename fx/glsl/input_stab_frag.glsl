#version 410 core
// Temporal smoothing of the input's alpha. Small changes are followed at the rate amin, changes
// of 0.45 or more at once, so keying jitter is damped while real edge motion passes through.
// Built twice: as it stands for a copy the picture's size, and with RESAMPLE_INPUT defined for a
// smaller copy, which filters the picture down.

uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;  // the host's picture inside its texture; read only when resampling
uniform float amin;
uniform float warm;

in vec2 uv;
out vec4 fragColor;

void main() {
    // The picture starts at the texture's corner, so at equal sizes a pixel's texel is its own,
    // and a fetch gives what the filtered read at its centre gives, without the filter's work.
    ivec2 texel = ivec2(gl_FragCoord.xy);
#ifdef RESAMPLE_INPUT
    vec4 c = texture(inputTexture, uv * maxUV);
#else
    vec4 c = texelFetch(inputTexture, texel, 0);
#endif
    vec4 p = texelFetch(prevTex, texel, 0);
    float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
    float alpha = warm > 0.5 ? mix(p.a, c.a, k) : c.a;

    // A fading edge keeps last frame's colour instead of dimming to black.
    vec3 straight = vec3(0.0);
    if (c.a > 0.02) {
        straight = c.rgb / c.a;
    } else if (p.a > 1e-3) {
        straight = p.rgb / p.a;
    }
    fragColor = vec4(straight * alpha, alpha);
}
