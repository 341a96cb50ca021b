// The plug-in's identity and factory, filled while the library loads and answered to the host
// by codes 0 and 13. Exactly one object of this class exists per plug-in library.
#pragma once

#include "FFGLPlugin.h"
#include "FFGLTypes.h"

using PluginFactory = FFResult (*)(CFFGLPlugin** instance);

struct PluginIdentity {
    const char* uniqueId;  // 4 characters
    const char* name;      // at most 15 characters
    FFUInt32 apiMajor, apiMinor;
    FFUInt32 pluginMajor, pluginMinor;
    FFUInt32 type;
    const char* description;
    const char* about;
};

class CFFGLPluginInfo {
public:
    CFFGLPluginInfo(PluginFactory factory, const PluginIdentity& identity);
    ~CFFGLPluginInfo();
    CFFGLPluginInfo(const CFFGLPluginInfo&) = delete;
    CFFGLPluginInfo& operator=(const CFFGLPluginInfo&) = delete;

    // The record registered by the library, or null before static initialisation ran.
    static const CFFGLPluginInfo* Registered();

    const PluginInfoStruct* GetPluginInfo() const { return &info_; }
    const PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo_; }
    FFResult CreateInstance(CFFGLPlugin** instance) const;

private:
    PluginFactory factory_;
    PluginInfoStruct info_;
    PluginExtendedInfoStruct extendedInfo_;
};
