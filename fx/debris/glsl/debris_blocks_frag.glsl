#version 410 core
// One fragment per tile, drawn with colour writes off inside a block's occlusion query: a tile
// whose two lists are empty passes nothing, so a block passes nothing when no piece can show on
// it, and the render pass then leaves it to the composite drawn under it.

uniform sampler2D tileTex;  // the two piece lists of each tile

in vec2 uv;

void main() {
    ivec2 tileCount = textureSize(tileTex, 0) / ivec2(2, 1);
    ivec2 tile = min(ivec2(uv * vec2(tileCount)), tileCount - 1);
    if (texelFetch(tileTex, ivec2(tile.x * 2, tile.y), 0) == vec4(0.0) &&
        texelFetch(tileTex, ivec2(tile.x * 2 + 1, tile.y), 0) == vec4(0.0)) {
        discard;
    }
}
