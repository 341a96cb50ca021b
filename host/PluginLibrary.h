// A loaded FFGL plug-in library and its two exports. Unloads the library when destroyed, so
// everything obtained from it must be finished first.
#pragma once

#include <memory>
#include <string>

#include "FFGLTypes.h"

namespace host {

class PluginLibrary {
public:
    struct Handle;

    // Loads the library at a UTF-8 path, taken as a file path even when it is a bare name, and
    // resolves plugMain and, when exported, SetLogCallback. On failure returns null and, when
    // `error` is not null, names the path tried and what went wrong.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string* error);

    PluginLibrary(std::unique_ptr<Handle> handle, std::string path, FFMainFunction main,
                  FFSetLogCallbackFunction setLogCallback);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    FFMainFunction Main() const { return main_; }
    // Null when the library does not export it.
    FFSetLogCallbackFunction SetLogCallback() const { return setLogCallback_; }
    const std::string& Path() const { return path_; }
    // Any other export of the library, or null.
    void* Symbol(const char* name) const;

private:
    std::unique_ptr<Handle> handle_;
    std::string path_;
    FFMainFunction main_;
    FFSetLogCallbackFunction setLogCallback_;
};

}  // namespace host
