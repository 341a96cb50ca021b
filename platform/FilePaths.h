// File access by UTF-8 path on every system. On Windows the path is turned into wide text (see
// WideText.h) so that folders with non-ASCII names work whatever the ANSI code page is.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// True when anything (file, folder, ...) exists at `path`; false for an empty path.
bool PathExists(const std::string& path);

// Creates the folder at `path` and any missing folder above it; true when it exists afterwards.
bool CreateFolders(const std::string& path);

// Opens `path` for appending in binary mode (no newline translation), creating the file; null
// when it cannot be opened or the path is empty. The caller closes it with std::fclose.
std::FILE* OpenForAppend(const std::string& path);

}  // namespace platform
