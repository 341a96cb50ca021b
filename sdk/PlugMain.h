// The host boundary: every FFGL function code is answered here. The library's two exported
// functions forward to these.
#pragma once

#include <cstddef>

#include "FFGLTypes.h"

namespace ff {

FFMixed PlugMain(FFUInt32 code, FFMixed input, FFInstanceID instance);
// The host's log function is kept but never called: diagnostics go to stdout and the debugger.
void StoreLogCallback(FFLogFunction callback);

// Live instances, for tests and diagnostics.
std::size_t LiveInstanceCount();

}  // namespace ff
