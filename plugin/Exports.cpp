// The library's only exported functions.
#include "CallingConvention.h"
#include "FFGLTypes.h"
#include "PlugMain.h"

extern "C" {

ORV_EXPORT FFMixed ORV_API_CALL plugMain(FFUInt32 functionCode, FFMixed input, FFInstanceID instance) {
    return ff::PlugMain(functionCode, input, instance);
}

// Stored only: diagnostics go to standard output and the debugger, not to the host's log.
ORV_EXPORT void ORV_API_CALL SetLogCallback(FFLogFunction callback) { ff::StoreLogCallback(callback); }
}
