/*
 * Turns an input spec into an ordered list of frame files, and checks that an output location can
 * be written. A folder input lists its PNG and JPEG files; a pattern input scans the pattern's
 * folder for matching names, takes the lowest frame number found and follows consecutive numbers
 * until one is missing. Both listings use NaturalLess for their order. PrepareOutputFolder and
 * PrepareOutputFile check the output's folder, creating only its last level, and test that a new
 * file can be made there before any output is written.
 */
#include "FrameFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "WholeFile.h"

namespace fs = std::filesystem;

namespace ffhost {
namespace {

constexpr const char* kFrameKinds = ".png, .jpg or .jpeg files";

bool IsPictureFile(const fs::directory_entry& entry) {
    std::error_code ignored;
    // Symlinks are followed; an entry whose status cannot be read counts as no picture.
    if (!entry.is_regular_file(ignored)) return false;
    std::string extension = entry.path().extension().string();
    // Case-insensitive, so FRAME.PNG and a.Jpeg count too.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::is_regular_file(fs::u8path(path), ignored);
}

bool ListFolder(const std::string& folder, std::vector<std::string>* files, std::string* error) {
    std::error_code failure;
    fs::directory_iterator entries(fs::u8path(folder), failure);
    // Fails here only when the folder itself cannot be opened.
    if (failure) {
        *error = "cannot read input folder '" + folder + "': " + failure.message();
        return false;
    }
    // Subfolders are not entered.
    for (const fs::directory_entry& entry : entries) {
        if (IsPictureFile(entry)) files->push_back(entry.path().u8string());
    }
    // Natural order, so frame2 comes before frame10 whatever the padding.
    std::sort(files->begin(), files->end(), NaturalLess);
    if (files->empty()) {
        *error = "input folder '" + folder + "' holds no frames (" + kFrameKinds + ")";
        return false;
    }
    return true;
}

// The sequence runs from the lowest number present while the numbers follow on.
bool ListPattern(const std::string& pattern, std::vector<std::string>* files, std::string* error) {
    std::optional<int> first;
    // Every matching file takes part in finding the start: with frame numbers 3 and 7 present, the
    // start is 3.
    for (const std::string& found : ExistingPatternFrames(pattern)) {
        const std::optional<int> number = PatternFrameNumber(fs::u8path(pattern).filename().u8string(),
                                                             fs::u8path(found).filename().u8string());
        if (number && (!first || *number < *first)) first = number;
    }
    // Stops at the first gap or after kMaxFrames files: with 3, 4, 5 and 7 present the list is 3
    // to 5. When nothing matched, `first` is empty and the loop never runs.
    for (int index = first.value_or(0); first && index - *first < kMaxFrames; ++index) {
        const std::string path = PatternFramePath(pattern, index);
        if (!Exists(path)) break;
        files->push_back(path);
    }
    if (files->empty()) {
        *error = "input pattern '" + pattern + "' holds no frames (no file such as " +
                 PatternFramePath(pattern, 0) + " or " + PatternFramePath(pattern, 1) + ")";
        return false;
    }
    return true;
}

}  // namespace

std::string FolderFramePath(const std::string& folder, int index) {
    return PatternFramePath(FolderFramePattern(folder), index);
}

std::string FolderFramePattern(const std::string& folder) {
    return (fs::u8path(folder) / "frame_%05d.png").u8string();
}

bool NaturalLess(const std::string& a, const std::string& b) {
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Outside digit runs, characters compare as unsigned bytes, so UTF-8 bytes beyond ASCII
        // sort after every ASCII character.
        if (!digit(a[i]) || !digit(b[j])) {
            if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
            continue;
        }
        std::size_t endA = i, endB = j;
        while (endA < a.size() && digit(a[endA])) ++endA;
        while (endB < b.size() && digit(b[endB])) ++endB;
        // Leading zeros do not change a value; the longer run without them is the larger.
        std::size_t startA = i, startB = j;
        while (startA + 1 < endA && a[startA] == '0') ++startA;
        while (startB + 1 < endB && b[startB] == '0') ++startB;
        const std::string_view runA(a.data() + startA, endA - startA), runB(b.data() + startB, endB - startB);
        // For img9 against img010 the runs are 9 and 10 once the zeros are dropped; 10 is longer,
        // so img9 comes first. A run of zeros only keeps one zero.
        if (runA.size() != runB.size()) return runA.size() < runB.size();
        if (runA != runB) return runA < runB;
        i = endA;
        j = endB;
    }
    // One name ran out first: the one with less left over is smaller, so "a" precedes "a1".
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;  // equal by value ("01" and "1"): any fixed order
}

std::vector<std::string> ExistingPatternFrames(const std::string& pattern) {
    std::vector<std::string> found;
    const fs::path path = fs::u8path(pattern);
    const std::string namePattern = path.filename().u8string();
    // A bare name is looked for in the working directory, and the paths found then carry no folder
    // either.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code failure;
    // A folder that cannot be read, or an error partway through, ends the scan with what was found
    // so far.
    for (fs::directory_iterator entries(folder, failure), end; !failure && entries != end;
         entries.increment(failure)) {
        const std::string name = entries->path().filename().u8string();
        if (MatchesPattern(namePattern, name) && entries->is_regular_file(failure))
            found.push_back(
                (path.has_parent_path() ? (path.parent_path() / fs::u8path(name)) : fs::u8path(name))
                    .u8string());
    }
    std::sort(found.begin(), found.end(), NaturalLess);
    return found;
}

bool PatternNamesFrame(const std::string& pattern, const std::string& file, int frames) {
    const std::string name = fs::u8path(file).filename().u8string();
    const std::optional<int> number = PatternFrameNumber(fs::u8path(pattern).filename().u8string(), name);
    // Writing the number back through the pattern must give exactly this name, so a file whose
    // number is written differently from the pattern's form is refused, as is any number at or
    // past `frames`.
    return number && *number < frames &&
           fs::u8path(PatternFramePath(pattern, *number)).filename().u8string() == name;
}

bool ListInputFrames(const InputSpec& input, std::vector<std::string>* files, std::string* error) {
    // Cleared first, so the list never keeps frames from an earlier call.
    files->clear();
    if (input.kind == InputKind::PngFolder) return ListFolder(input.path, files, error);
    if (input.kind == InputKind::PngPattern) return ListPattern(input.path, files, error);
    *error = "input '" + input.path + "' is not a folder or a frame pattern";
    return false;
}

bool PrepareOutputFolder(const std::string& folder, std::string* createdFolder, std::string* error) {
    const fs::path path = fs::u8path(folder);
    std::error_code failure;
    // An existing folder passes and is not reported as created.
    if (fs::is_directory(path, failure)) return true;
    fs::path normal = path.lexically_normal();
    // lexically_normal keeps a trailing separator as an empty filename; stepping up once gives the
    // folder itself, so its parent is found correctly.
    if (!normal.has_filename()) normal = normal.parent_path();  // "out/" names the folder "out"
    const fs::path parent = normal.parent_path();
    if (fs::exists(path, failure)) {
        *error = "cannot create output folder '" + folder + "': a file of that name is in the way";
        return false;
    }
    if (!parent.empty() && !fs::is_directory(parent, failure)) {
        *error = "cannot create output folder '" + folder + "': its parent '" + parent.u8string() +
                 "' is not an existing folder (ffhost creates the output's own folder only)";
        return false;
    }
    if (fs::create_directory(path, failure) && fs::is_directory(path, failure)) {
        // Set only when this call made the folder, so the caller learns which folder is new.
        if (createdFolder) *createdFolder = folder;
        return true;
    }
    *error = "cannot create output folder '" + folder + "': " + failure.message();
    return false;
}

bool PrepareOutputFile(const std::string& path, std::string* createdFolder, std::string* error) {
    const fs::path file = fs::u8path(path);
    // The file's own folder is prepared first; if it was made, `createdFolder` reports it even
    // when a later check fails.
    if (file.has_parent_path() && !PrepareOutputFolder(file.parent_path().u8string(), createdFolder, error))
        return false;
    std::error_code ignored;
    const fs::file_status status = fs::status(file, ignored);
    const std::string fix = "check that the folder is writable and the file is not read-only";
    // Opening an existing file for appending tests that it can be written without changing its
    // contents.
    if (fs::exists(status) && !std::ofstream(file, std::ios::binary | std::ios::app)) {
        *error = "cannot write '" + path + "': " + fix;
        return false;
    }
    // The output is written beside its final name first, so the folder must take a new file.
    if (fs::exists(status) && !fs::is_regular_file(status)) return true;
    const std::string trial = host::TemporaryPathBeside(path);
    // A trial file made and removed at once shows that the folder takes new files.
    const bool made = static_cast<bool>(std::ofstream(fs::u8path(trial), std::ios::binary));
    fs::remove(fs::u8path(trial), ignored);
    if (made) return true;
    *error = "cannot write '" + path + "': " + fix;
    return false;
}

}  // namespace ffhost
