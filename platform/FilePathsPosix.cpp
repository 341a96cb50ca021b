/*
 * POSIX path helpers: the UTF-8 path goes to stat, mkdir and fopen unchanged.
 */
#include <sys/stat.h>

#include <cerrno>

#include "FilePaths.h"

namespace platform {

bool PathExists(const std::string& path) {
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0;
}

bool CreateFolders(const std::string& path) {
    // Trailing slashes are dropped ("/a/b/" becomes "/a/b"); a path of slashes alone becomes
    // empty.
    const std::string folder = path.substr(0, path.find_last_not_of('/') + 1);
    if (folder.empty()) return false;
    // Each ancestor prefix is made in turn, ignoring failures; the search starts at 1 so a leading
    // slash makes no empty prefix.
    for (std::size_t end = folder.find('/', 1); end != std::string::npos; end = folder.find('/', end + 1)) {
        mkdir(folder.substr(0, end).c_str(), 0777);
    }
    return mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

std::FILE* OpenForAppend(const std::string& path) {
    return path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
}

}  // namespace platform
