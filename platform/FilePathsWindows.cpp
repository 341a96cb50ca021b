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

std::FILE* OpenForAppend(const std::string& path) {
    const std::wstring wide = WideFromText(path);
    if (wide.empty()) return nullptr;
    return _wfopen(wide.c_str(), L"ab");
}

}  // namespace platform
