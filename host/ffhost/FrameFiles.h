// Numbered PNG frames on disk: which files an input folder or pattern names, and what output
// frames are called.
#pragma once

#include <string>
#include <vector>

#include "Arguments.h"

namespace ffhost {

// The file name a frame pattern (validated: one %d or %0Nd field) gives for `index`.
std::string PatternFramePath(const std::string& pattern, int index);

// "folder/frame_00042.png".
std::string FolderFramePath(const std::string& folder, int index);

// The PNG files of a folder input (every .png, sorted by name) or a pattern input (consecutive
// numbers from 0, or from 1 when there is no frame 0). False, naming what was looked for, when
// there are none.
bool ListInputFrames(const InputSpec& input, std::vector<std::string>* files, std::string* error);

// Makes sure a file can be written at `path`: creates missing parent folders and tries the file
// itself, leaving no trace of the try. False with the reason.
bool PrepareOutputFile(const std::string& path, std::string* error);

// Creates the folder (and its parents) if needed. False with the reason.
bool PrepareOutputFolder(const std::string& folder, std::string* error);

}  // namespace ffhost
