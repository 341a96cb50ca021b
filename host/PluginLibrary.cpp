#include "PluginLibrary.h"

#if defined(_WIN32)
#include <windows.h>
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

std::wstring Widen(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), length);
    return wide;
}

std::string LastErrorText() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : "Windows error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return message;
}

std::unique_ptr<PluginLibrary::Handle> Open(const std::string& path, std::string* why) {
    const std::wstring widePath = Widen(path);
    if (widePath.empty()) {
        *why = "the path is not valid UTF-8";
        return nullptr;
    }
    // The path is absolute by now; the altered search order finds the plug-in's own
    // dependencies beside it rather than beside ffhost.
    HMODULE module = LoadLibraryExW(widePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        *why = LastErrorText();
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
std::string AbsolutePath(const std::string& path) {
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::u8path(path), failed);
    return failed ? path : absolute.u8string();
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
