// Scaling pictures to the render size. Premultiplied colour can be filtered channel by channel,
// so transparent pixels never bleed their colour into the edge.
#pragma once

#include "Picture.h"

namespace ffhost {

// Fills `to`, which already has its target size, with `from` scaled to fit it exactly. A
// picture of the same size is copied. False when either picture is empty or inconsistent.
bool ScalePicture(const host::Picture& from, host::Picture* to);

}  // namespace ffhost
