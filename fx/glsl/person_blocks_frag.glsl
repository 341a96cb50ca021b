#version 410 core
// One fragment per cell of the main pass's pixels: kept when the input's alpha is non-zero at any
// texel a linear read of the picture inside the cell can weigh (with one texel to spare for the
// rounding of interpolated positions), discarded otherwise. Drawn inside one occlusion query per
// block of cells, with colour writes off.

uniform sampler2D inputTexture;
uniform vec2 maxUV;       // part of inputTexture that holds the picture
uniform vec2 viewSize;    // the main pass's viewport, pixels
uniform vec2 cellOrigin;  // window position of the first cell
uniform float cellPixels; // main-pass pixels per side of a cell

out vec4 fragColor;

void main() {
    vec2 cell = floor(gl_FragCoord.xy - cellOrigin);
    vec2 size = vec2(textureSize(inputTexture, 0));
    vec2 low = clamp(cell * cellPixels / viewSize, 0.0, 1.0) * maxUV * size;
    vec2 high = clamp((cell + 1.0) * cellPixels / viewSize, 0.0, 1.0) * maxUV * size;
    ivec2 last = ivec2(size) - 1;
    ivec2 first = clamp(ivec2(floor(low - 0.5)) - 1, ivec2(0), last);
    ivec2 end = clamp(ivec2(floor(high - 0.5)) + 2, ivec2(0), last);
    // Each gather reads the 2 x 2 texels from (x, y): its position is their shared corner.
    for (int y = first.y; y <= end.y; y += 2) {
        for (int x = first.x; x <= end.x; x += 2) {
            vec4 alpha = textureGather(inputTexture, (vec2(x, y) + 1.0) / size, 3);
            if (any(notEqual(alpha, vec4(0.0)))) {
                fragColor = vec4(0.0);
                return;
            }
        }
    }
    discard;
}
