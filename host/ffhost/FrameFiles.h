// Numbered frames on disk: which files an input folder or pattern names (PNG or JPEG), and what
// output frames are called.
#pragma once

#include <string>
#include <vector>

#include "Arguments.h"
#include "FramePattern.h"

namespace ffhost {

// "folder/frame_00042.png".
std::string FolderFramePath(const std::string& folder, int index);

// The pattern a frame folder's files follow: "folder/frame_%05d.png".
std::string FolderFramePattern(const std::string& folder);

// Orders names as file managers do: runs of digits compare by their value, so 2 comes before 10.
bool NaturalLess(const std::string& a, const std::string& b);

// The picture files of a folder input (every .png, .jpg and .jpeg, in natural order) or a pattern
// input (consecutive numbers from the lowest one present, such as 0100). False, naming what was
// looked for, when there are none.
bool ListInputFrames(const InputSpec& input, std::vector<std::string>* files, std::string* error);

// The files that exist now and that a frame pattern names (any frame number), in natural order.
std::vector<std::string> ExistingPatternFrames(const std::string& pattern);

// True when frames 0 to `frames` - 1 of the pattern include a file of this very name (not merely
// the same number with other zeros).
bool PatternNamesFrame(const std::string& pattern, const std::string& file, int frames);

// Makes sure a file can be written at `path`: creates its folder when that alone is missing
// (setting `createdFolder`) and tries the file itself, leaving no trace of the try. False with
// the reason.
bool PrepareOutputFile(const std::string& path, std::string* createdFolder, std::string* error);

// Creates the folder when it is missing but its parent exists, and sets `createdFolder` to it;
// never creates a chain of folders. False with the reason.
bool PrepareOutputFolder(const std::string& folder, std::string* createdFolder, std::string* error);

}  // namespace ffhost
