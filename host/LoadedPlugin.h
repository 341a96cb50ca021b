// A loaded FFGL plug-in as a host sees it before any instance exists. Loading sends what a host
// sends at load time: 0 (info), 13 (extended info), 34 (initialise), 10 for the input counts, 33
// for the short name, then 4 and, per parameter, 5, 15, 6, 41, 31/35/36 for options and 51 for
// the display name. Destruction sends 2 and unloads the library; instances keep their plug-in alive through
// shared ownership.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FFGLTypes.h"
#include "Picture.h"
#include "PluginDescription.h"
#include "PluginLibrary.h"

namespace host {

class LoadedPlugin {
public:
    // Loads the library at a UTF-8 path and asks the load-time questions. On failure returns
    // null and, when `error` is not null, says which step failed.
    static std::shared_ptr<LoadedPlugin> Load(const std::string& path, std::string* error);

    // While quiet, the lines plug-ins send to the host's log callback are dropped; otherwise
    // they go to standard error marked "[plug-in]".
    static void QuietLog(bool quiet);

    explicit LoadedPlugin(std::unique_ptr<PluginLibrary> library);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    const PluginInfo& Info() const { return info_; }
    const std::vector<ParameterDescription>& Parameters() const { return parameters_; }
    // Null when the plug-in has no parameter of that internal name.
    const ParameterDescription* FindParameter(std::string_view internalName) const;
    const std::string& Path() const { return library_->Path(); }

    // plugMain itself, for callers that need exact codes.
    FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance) const;

    // Asks code 51 for a parameter's display name with a zeroed host buffer; empty when the
    // plug-in fails or answers nothing.
    std::string QueryDisplayName(FFUInt32 index, FFInstanceID instance) const;

    // Asks code 42 for the thumbnail: its size with no buffer, then its pixels (straight RGBA,
    // top row first). False, with the reason, when the plug-in has none or answers badly.
    bool QueryThumbnail(Picture* thumbnail, std::string* error) const;

private:
    bool Initialise(std::string* error);
    bool ReadInfo(std::string* error);
    void ReadInputCounts();
    bool ReadParameters(std::string* error);
    bool ReadParameter(FFUInt32 index, std::string* error);
    bool ReadOptions(ParameterDescription* parameter, std::string* error);

    std::unique_ptr<PluginLibrary> library_;
    bool initialised_ = false;
    PluginInfo info_;
    std::vector<ParameterDescription> parameters_;
};

}  // namespace host
