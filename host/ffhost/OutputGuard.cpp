/*
 * Checks a render's outputs against its input and against files already on disk before anything is
 * written. CheckOutputs first refuses an output or contact sheet that resolves to the input, or
 * frames that would land among the input's frames. It then gathers the existing outputs through
 * ExistingOutputs and decides by the overwrite setting. DescribeReplaced reuses that list to tell
 * how many existing files a render of a given length replaces and how many it deletes.
 */
#include "OutputGuard.h"

#include <filesystem>

#include "FrameFiles.h"

namespace fs = std::filesystem;

namespace ffhost {
namespace {

bool SamePlace(const fs::path& a, const fs::path& b) {
    std::error_code ignored;
    // Making the path absolute, then weakly canonical, resolves links and ".." for the parts that
    // exist, so an output that does not exist yet still compares. Errors are ignored.
    const fs::path left = fs::weakly_canonical(fs::absolute(a, ignored), ignored);
    const fs::path right = fs::weakly_canonical(fs::absolute(b, ignored), ignored);
    return left.lexically_normal() == right.lexically_normal();
}

fs::path FolderOf(const std::string& path) {
    const fs::path parent = fs::u8path(path).parent_path();
    // A bare name such as "f_%04d.png" has no parent, so its folder is the current directory.
    return parent.empty() ? fs::path(".") : parent;
}

// The pattern the output's frames follow, or empty for single-file outputs.
std::string FramePatternOf(const OutputSpec& output) {
    if (output.kind == OutputKind::PngFolder) return FolderFramePattern(output.path);
    if (output.kind == OutputKind::PngPattern) return output.path;
    return {};
}

bool IsFile(const std::string& path) {
    std::error_code ignored;
    // A folder of that name does not count as an existing output.
    return fs::exists(fs::u8path(path), ignored) && !fs::is_directory(fs::u8path(path), ignored);
}

// Why the output would overwrite or mix with the input; empty when it does not.
std::string ClashWithInput(const InputSpec& input, const OutputSpec& output) {
    // Still and Video inputs are single files. Apart from Demo and Camera, every other input kind
    // is a frame folder or pattern.
    const bool inputIsFile = input.kind == InputKind::Still || input.kind == InputKind::Video;
    const bool outputIsFile = output.kind == OutputKind::PngFile || output.kind == OutputKind::Video;
    if (inputIsFile && outputIsFile && SamePlace(fs::u8path(input.path), fs::u8path(output.path)))
        return "the output '" + output.path + "' is the input: write to another file";
    // Past the single-file case, only frame inputs against frame outputs can mix, so every other
    // pairing is let through.
    if (outputIsFile || input.kind == InputKind::Demo || input.kind == InputKind::Camera || inputIsFile)
        return {};
    const fs::path inputFolder =
        input.kind == InputKind::PngFolder ? fs::u8path(input.path) : FolderOf(input.path);
    const fs::path outputFolder =
        output.kind == OutputKind::PngFolder ? fs::u8path(output.path) : FolderOf(output.path);
    // Two patterns in one folder clash only with the same file name pattern, so in/f_%04d.png and
    // in/g_%04d.png may share. A folder input clashes with any frame output in that folder.
    const bool samePattern = input.kind == InputKind::PngPattern && output.kind == OutputKind::PngPattern &&
                             fs::u8path(input.path).filename() == fs::u8path(output.path).filename();
    if (SamePlace(inputFolder, outputFolder) && (input.kind == InputKind::PngFolder || samePattern)) {
        return "the output '" + output.path + "' would put frames among the input frames in '" +
               inputFolder.u8string() + "': write them to another folder";
    }
    return {};
}

std::string ExistingText(const std::vector<std::string>& existing) {
    if (existing.size() == 1) return "'" + existing.front() + "' exists";
    // Callers pass a non-empty list; CheckOutputs returns before this when nothing exists.
    return std::to_string(existing.size()) + " files exist ('" + existing.front() + "' to '" +
           existing.back() + "')";
}

}  // namespace

// A frame output lists every existing file of its pattern, whatever its number, because the render
// may delete those it does not replace. A single output counts only when it is a file.
std::vector<std::string> ExistingOutputs(const RenderOptions& options) {
    std::vector<std::string> existing;
    if (options.output) {
        const std::string pattern = FramePatternOf(*options.output);
        if (!pattern.empty()) {
            existing = ExistingPatternFrames(pattern);
        } else if (IsFile(options.output->path)) {
            existing.push_back(options.output->path);
        }
    }
    if (!options.contactSheet.empty() && IsFile(options.contactSheet))
        existing.push_back(options.contactSheet);
    return existing;
}

bool CheckOutputs(const RenderOptions& options, int* exitCode, std::string* error) {
    *exitCode = kExitUsage;
    if (options.output) {
        *error = ClashWithInput(options.input, *options.output);
        if (!error->empty()) return false;
    }
    const bool stillInput = options.input.kind == InputKind::Still;
    // Only a still input is a single file that the contact sheet could overwrite.
    if (!options.contactSheet.empty() && stillInput &&
        SamePlace(fs::u8path(options.contactSheet), fs::u8path(options.input.path))) {
        *error = "the contact sheet '" + options.contactSheet + "' is the input: write it to another file";
        return false;
    }
    const std::vector<std::string> existing = ExistingOutputs(options);
    // With neither -y nor -n, an existing output is refused below with a hint to add -y.
    if (existing.empty() || options.overwrite == Overwrite::Replace) return true;
    if (options.overwrite == Overwrite::Keep) {
        *exitCode = kExitFailure;
        *error = ExistingText(existing) + " and -n (--no-overwrite) keeps what exists: nothing was rendered";
        return false;
    }
    *error = ExistingText(existing) + ": add -y (--overwrite) to replace " +
             (existing.size() == 1 ? "it" : "them, leaving only the new render's frames");
    return false;
}

std::string DescribeReplaced(const RenderOptions& options, const std::vector<std::string>& existing,
                             int frames) {
    if (existing.empty()) return {};
    const std::string when = " once the render is complete";
    // A single-file output gets the short form. Frames, or a contact sheet alone, get counts.
    if (existing.size() == 1 && options.output && FramePatternOf(*options.output).empty())
        return "replacing '" + existing.front() + "'" + when;
    const std::string pattern = options.output ? FramePatternOf(*options.output) : std::string();
    std::size_t deleted = 0;
    for (const std::string& file : existing) {
        // A file counts as deleted when it is neither the contact sheet nor among the frames the
        // render writes. With 10 existing frames of which 6 are written again, the text says 6
        // replaced and 4 deleted. Without a pattern, nothing is deleted.
        if (!pattern.empty() && file != options.contactSheet && !PatternNamesFrame(pattern, file, frames))
            ++deleted;
    }
    const std::size_t replaced = existing.size() - deleted;
    std::string text = std::to_string(existing.size()) +
                       (existing.size() == 1 ? " file exists" : " files exist") + " ('" + existing.front() +
                       "'" + (existing.size() > 1 ? " to '" + existing.back() + "'" : "") +
                       "): " + std::to_string(replaced) + " will be replaced";
    if (deleted > 0) text += " and " + std::to_string(deleted) + " deleted";
    return text + when;
}

}  // namespace ffhost
