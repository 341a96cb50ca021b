// The plug-in's identity and the factory the host's instances come from: the one place that
// names the effect this library carries.
#include "FFGLPluginInfo.h"
#include "Flow.h"

namespace {

FFResult CreateFlow(CFFGLPlugin** instance) {
    *instance = new Flow();
    return FF_SUCCESS;
}

const CFFGLPluginInfo registration(CreateFlow, PluginIdentity{
                                                   "ZQ2K",            // unique identifier
                                                   "Orv Fumaroleon",  // name
                                                   2, 1,              // FFGL API 2.1
                                                   1, 0,              // plug-in version 1.0
                                                   ff::TypeEffect,
                                                   "",  // description
                                                   "",  // about
                                               });

}  // namespace
