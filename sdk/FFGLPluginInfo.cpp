/*
 * Copies the identity into the fixed-size records the host reads and keeps a file-wide pointer to
 * the most recently constructed record, which Registered returns.
 */
#include "FFGLPluginInfo.h"

#include <algorithm>
#include <cstring>

namespace {
const CFFGLPluginInfo* registeredInfo = nullptr;

// Copies up to `size` bytes; the name field keeps its terminating zero when the text fits.
void CopyField(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    // The field is zeroed first; text of size bytes or more fills it with no terminating zero,
    // since the 4-byte unique ID has no room for one.
    if (text != nullptr) std::memcpy(field, text, std::min(size, std::strlen(text)));
}
}  // namespace

CFFGLPluginInfo::CFFGLPluginInfo(PluginFactory factory, const PluginIdentity& identity) : factory_(factory) {
    info_.APIMajorVersion = identity.apiMajor;
    info_.APIMinorVersion = identity.apiMinor;
    CopyField(info_.PluginUniqueID, sizeof(info_.PluginUniqueID), identity.uniqueId);
    std::memset(info_.PluginName, 0, sizeof(info_.PluginName));
    // One byte short of the field, so the last zero always stays: a 20-character name keeps its
    // first 15.
    CopyField(info_.PluginName, sizeof(info_.PluginName) - 1, identity.name);
    info_.PluginType = identity.type;

    extendedInfo_.PluginMajorVersion = identity.pluginMajor;
    extendedInfo_.PluginMinorVersion = identity.pluginMinor;
    extendedInfo_.Description = identity.description;
    extendedInfo_.About = identity.about;
    extendedInfo_.FreeFrameExtendedDataSize = 0;
    extendedInfo_.FreeFrameExtendedDataBlock = nullptr;
    registeredInfo = this;
}

CFFGLPluginInfo::~CFFGLPluginInfo() {
    // Clears the pointer only while it still names this record.
    if (registeredInfo == this) registeredInfo = nullptr;
}

const CFFGLPluginInfo* CFFGLPluginInfo::Registered() { return registeredInfo; }

FFResult CFFGLPluginInfo::CreateInstance(CFFGLPlugin** instance) const {
    if (instance == nullptr || factory_ == nullptr) return FF_FAIL;
    *instance = nullptr;
    return factory_(instance) == FF_SUCCESS && *instance != nullptr ? FF_SUCCESS : FF_FAIL;
}
