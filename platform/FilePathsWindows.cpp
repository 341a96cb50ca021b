/*
 * Windows path helpers: the UTF-8 path becomes wide text for the wide CRT calls, so names outside
 * the ANSI code page work; an empty wide text gives false or null.
 */
#include <direct.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <wchar.h>

#include "FilePaths.h"
#include "WideText.h"

namespace platform {

bool PathExists(const std::string& path) {
    const std::wstring wide = WideFromText(path);
    if (wide.empty()) return false;
    struct _stat64 status;
    return _wstat64(wide.c_str(), &status) == 0;
}

bool CreateFolders(const std::string& path) {
    std::wstring folder = WideFromText(path);
    // Trailing slashes and backslashes are dropped, so "C:\a\b\" becomes "C:\a\b"; separators
    // alone become empty.
    folder.erase(folder.find_last_not_of(L"\\/") + 1);
    if (folder.empty()) return false;
    // Every folder above it too; those that exist, and the drive, just fail to be made.
    for (std::size_t end = folder.find_first_of(L"\\/", 1); end != std::wstring::npos;
         end = folder.find_first_of(L"\\/", end + 1)) {
        _wmkdir(folder.substr(0, end).c_str());
    }
    // True when made now or when it already existed.
    return _wmkdir(folder.c_str()) == 0 || errno == EEXIST;
}

std::FILE* OpenForAppend(const std::string& path) {
    const std::wstring wide = WideFromText(path);
    if (wide.empty()) return nullptr;
    return _wfopen(wide.c_str(), L"ab");
}

}  // namespace platform
