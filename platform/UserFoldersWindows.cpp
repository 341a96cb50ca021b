#include <shlobj.h>
#include <windows.h>

#include "UserFolders.h"
#include "WideText.h"

namespace platform {
namespace {

using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

// Loaded on first use and kept: linking shell32 would add it to the DLL's imports and load it
// into every host for a folder that is only needed when the performance log is switched on.
GetFolderPathFn LoadGetFolderPath() {
    HMODULE shell = LoadLibraryA("shell32.dll");
    if (!shell) return nullptr;
    return reinterpret_cast<GetFolderPathFn>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
}

}  // namespace

std::string DocumentsFolder() {
    static const GetFolderPathFn getFolderPath = LoadGetFolderPath();
    if (!getFolderPath) return {};
    wchar_t path[MAX_PATH] = {};
    if (FAILED(getFolderPath(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return Utf8FromWide(path);
}

}  // namespace platform
