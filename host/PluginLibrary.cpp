#include "PluginLibrary.h"

#if defined(_WIN32)
#include <windows.h>

#include "WideText.h"
#include "WindowsError.h"
#else
#include <dlfcn.h>
#endif

#include <filesystem>
#include <system_error>
#include <utility>

namespace host {

#if defined(_WIN32)

struct PluginLibrary::Handle {
    HMODULE module = nullptr;
};

namespace {

std::unique_ptr<PluginLibrary::Handle> Open(const std::string& path, std::string* why) {
    const std::wstring widePath = platform::WideFromText(path);
    if (widePath.empty()) {
        *why = "the path cannot be made into a Windows path";
        return nullptr;
    }
    // The path is absolute by now; the altered search order finds the plug-in's own
    // dependencies beside it rather than beside ffhost.
    HMODULE module = LoadLibraryExW(widePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        *why = platform::LastErrorText();
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary::Handle>(new PluginLibrary::Handle{module});
}

void* FindExport(PluginLibrary::Handle& handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(handle.module, name));
}

void Close(PluginLibrary::Handle& handle) { FreeLibrary(handle.module); }

}  // namespace

#else

struct PluginLibrary::Handle {
    void* library = nullptr;
};

namespace {

std::unique_ptr<PluginLibrary::Handle> Open(const std::string& path, std::string* why) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* text = dlerror();
        *why = text ? text : "dlopen failed";
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary::Handle>(new PluginLibrary::Handle{library});
}

void* FindExport(PluginLibrary::Handle& handle, const char* name) { return dlsym(handle.library, name); }

void Close(PluginLibrary::Handle& handle) { dlclose(handle.library); }

}  // namespace

#endif

namespace {

// A bare file name would send the loader to the system's library search (and on Windows a
// relative path too), so the argument is made absolute: it always names a file.
// Text that is not UTF-8 (an ANSI command line on Windows) cannot be a u8path; it is tried as
// given and the loader reads it in the system code page.
std::string AbsolutePath(const std::string& path) {
    try {
        std::error_code failed;
        const std::filesystem::path absolute =
            std::filesystem::absolute(std::filesystem::u8path(path), failed);
        return failed ? path : absolute.u8string();
    } catch (const std::filesystem::filesystem_error&) {
        return path;
    }
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error) {
    std::string ignored;
    std::string& message = error ? *error : ignored;
    if (path.empty()) {
        message = "cannot load a plug-in from an empty path";
        return nullptr;
    }
    const std::string tried = AbsolutePath(path);
    std::string why;
    std::unique_ptr<Handle> handle = Open(tried, &why);
    if (!handle) {
        message = "cannot load plug-in library '" + path + "'" +
                  (tried == path ? "" : " (tried '" + tried + "')") + ": " + why;
        return nullptr;
    }
    // SetLogCallback is optional: a library that exports plugMain alone is a plug-in.
    void* main = FindExport(*handle, "plugMain");
    void* setLogCallback = FindExport(*handle, "SetLogCallback");
    if (!main) {
        message = "plug-in library '" + path + "' does not export plugMain";
        Close(*handle);
        return nullptr;
    }
    return std::make_unique<PluginLibrary>(std::move(handle), path, reinterpret_cast<FFMainFunction>(main),
                                           reinterpret_cast<FFSetLogCallbackFunction>(setLogCallback));
}

PluginLibrary::PluginLibrary(std::unique_ptr<Handle> handle, std::string path, FFMainFunction main,
                             FFSetLogCallbackFunction setLogCallback)
    : handle_(std::move(handle)), path_(std::move(path)), main_(main), setLogCallback_(setLogCallback) {}

void* PluginLibrary::Symbol(const char* name) const { return name ? FindExport(*handle_, name) : nullptr; }

PluginLibrary::~PluginLibrary() {
    if (handle_) Close(*handle_);
}

}  // namespace host
