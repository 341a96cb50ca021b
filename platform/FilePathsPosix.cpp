#include <sys/stat.h>

#include "FilePaths.h"

namespace platform {

bool PathExists(const std::string& path) {
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0;
}

std::FILE* OpenForAppend(const std::string& path) {
    return path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
}

}  // namespace platform
