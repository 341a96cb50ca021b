#include "FrameFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace ffhost {
namespace {

bool IsPngFile(const fs::directory_entry& entry) {
    std::error_code ignored;
    if (!entry.is_regular_file(ignored)) return false;
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == ".png";
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::is_regular_file(fs::u8path(path), ignored);
}

bool ListFolder(const std::string& folder, std::vector<std::string>* files, std::string* error) {
    std::error_code failure;
    fs::directory_iterator entries(fs::u8path(folder), failure);
    if (failure) {
        *error = "cannot read input folder '" + folder + "': " + failure.message();
        return false;
    }
    for (const fs::directory_entry& entry : entries) {
        if (IsPngFile(entry)) files->push_back(entry.path().u8string());
    }
    std::sort(files->begin(), files->end());
    if (files->empty()) {
        *error = "input folder '" + folder + "' holds no .png files";
        return false;
    }
    return true;
}

bool ListPattern(const std::string& pattern, std::vector<std::string>* files, std::string* error) {
    const int first = Exists(PatternFramePath(pattern, 0)) ? 0 : 1;
    for (int index = first; Exists(PatternFramePath(pattern, index)) && index <= kMaxFrames; ++index) {
        files->push_back(PatternFramePath(pattern, index));
    }
    if (files->empty()) {
        *error = "no frames match '" + pattern + "' (looked for " + PatternFramePath(pattern, 0) + " and " +
                 PatternFramePath(pattern, 1) + ")";
        return false;
    }
    return true;
}

}  // namespace

std::string PatternFramePath(const std::string& pattern, int index) {
    const std::size_t percent = pattern.find('%');
    if (percent == std::string::npos) return pattern;
    std::size_t at = percent + 1;
    int width = 0;
    while (at < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[at]))) {
        width = std::min(width * 10 + (pattern[at] - '0'), 32);
        ++at;
    }
    std::string number = std::to_string(index);
    if (static_cast<int>(number.size()) < width) number.insert(0, width - number.size(), '0');
    return pattern.substr(0, percent) + number + pattern.substr(std::min(at + 1, pattern.size()));
}

std::string FolderFramePath(const std::string& folder, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", index);
    return (fs::u8path(folder) / name).u8string();
}

bool ListInputFrames(const InputSpec& input, std::vector<std::string>* files, std::string* error) {
    files->clear();
    if (input.kind == InputKind::PngFolder) return ListFolder(input.path, files, error);
    if (input.kind == InputKind::PngPattern) return ListPattern(input.path, files, error);
    *error = "input '" + input.path + "' is not a folder or a frame pattern";
    return false;
}

bool PrepareOutputFolder(const std::string& folder, std::string* error) {
    std::error_code failure;
    fs::create_directories(fs::u8path(folder), failure);
    if (!failure && fs::is_directory(fs::u8path(folder), failure)) return true;
    *error = "cannot create output folder '" + folder +
             "': " + (failure ? failure.message() : std::string("a file of that name is in the way"));
    return false;
}

bool PrepareOutputFile(const std::string& path, std::string* error) {
    const fs::path file = fs::u8path(path);
    if (file.has_parent_path() && !PrepareOutputFolder(file.parent_path().u8string(), error)) return false;
    std::error_code ignored;
    const bool existed = fs::exists(file, ignored);
    if (!std::ofstream(file, std::ios::binary | std::ios::app)) {
        *error =
            "cannot write '" + path + "': check that the folder is writable and the file is not read-only";
        return false;
    }
    if (!existed) fs::remove(file, ignored);
    return true;
}

}  // namespace ffhost
