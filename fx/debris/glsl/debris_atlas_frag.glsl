#version 410 core
// Captures, for every piece born this frame, a square of the effect image around its birth
// point into the piece's own 32 x 32 cell of the 384 x 256 atlas (12 x 8 cells, piece i in
// column i mod 12, row i div 12); every other cell keeps the picture it had.

uniform sampler2D fxTex;      // effect image, premultiplied
uniform sampler2D prevAtlas;  // atlas of the previous frame
uniform sampler2D s0Tex;      // new state: birth point in .xy
uniform sampler2D s2Tex;      // new state: size in .r, spawned this frame in .b
uniform float aspect;

in vec2 uv;
out vec4 fragColor;

const vec2 kCells = vec2(12.0, 8.0);

void main() {
    vec2 tile = floor(uv * kCells);
    int i = int(tile.y) * 12 + int(tile.x);
    vec4 s2 = texelFetch(s2Tex, ivec2(i, 0), 0);
    if (s2.b < 0.5) {
        // The fragment's own texel: an exact copy.
        fragColor = texelFetch(prevAtlas, ivec2(gl_FragCoord.xy), 0);
        return;
    }
    vec2 loc = fract(uv * kCells) * 2.0 - 1.0;
    vec2 c = texelFetch(s0Tex, ivec2(i, 0), 0).xy;
    fragColor = texture(fxTex, c + loc * s2.r * vec2(1.0 / aspect, 1.0));
}
