#version 410 core
// One fragment per tile, drawn with colour writes off inside a block's occlusion query: a tile
// whose two lists are empty passes nothing, so a block passes nothing when no piece can show on
// it, and the render pass then leaves it to the effect image laid under it.

uniform sampler2D tileTex;  // the two piece lists of each tile

in vec2 uv;

const int kListGroup = 4;

// Where a tile's drawn list (0) or shadow list (1) lies: tiles in groups of kListGroup, the
// group's drawn lists first.
ivec2 listTexel(ivec2 tile, int list) {
    return ivec2(tile.x / kListGroup * 2 * kListGroup + list * kListGroup + tile.x % kListGroup, tile.y);
}

void main() {
    ivec2 tileCount = textureSize(tileTex, 0) / ivec2(2, 1);
    ivec2 tile = min(ivec2(uv * vec2(tileCount)), tileCount - 1);
    if (texelFetch(tileTex, listTexel(tile, 0), 0) == vec4(0.0) &&
        texelFetch(tileTex, listTexel(tile, 1), 0) == vec4(0.0)) {
        discard;
    }
}
