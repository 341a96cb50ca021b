// Watching a plug-in library for rebuilds and copying each build aside for loading.
#include "PluginWatcher.h"

#include <chrono>
#include <random>
#include <system_error>

namespace ffhost {
namespace {

// Makes a fresh folder under the system temporary folder. create_directory returns false when the
// name already exists, so up to 16 random names are tried. An empty path (no temporary folder, or
// every try taken) makes Snapshot fail.
std::filesystem::path MakePrivateFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path folder = base / ("ffhost-play-" + std::to_string(random()));
        if (std::filesystem::create_directory(folder, error)) return folder;
    }
    return {};
}

}  // namespace

PluginWatcher::PluginWatcher(std::string path, double settleSeconds)
    : path_(std::move(path)), settleSeconds_(settleSeconds), folder_(MakePrivateFolder()) {}

PluginWatcher::~PluginWatcher() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

// A file that cannot be read, whether missing or between a linker's steps, yields a zeroed stamp
// with exists false. Changed treats such a stamp as no change.
PluginWatcher::Stamp PluginWatcher::Read() const {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::u8path(path_);
    Stamp stamp;
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error) return stamp;
    stamp.size = std::filesystem::file_size(file, error);
    if (error) return stamp;
    stamp.modified = modified.time_since_epoch().count();
    stamp.exists = true;
    return stamp;
}

bool PluginWatcher::Snapshot(std::string* copy, std::string* error) {
    if (folder_.empty()) {
        *error = "cannot make a private folder for copies of the plug-in in the temporary folder";
        return false;
    }
    // The stamp is read before copying. A write landing in between leaves the copy newer than its
    // stamp, so Changed later reports a change and the build is loaded once more.
    loaded_ = Read();
    // Resetting the candidate drops any half-settled change seen before this snapshot.
    candidate_ = loaded_;
    const std::filesystem::path source = std::filesystem::u8path(path_);
    // A numbered name per build: the loader keeps a library loaded from one path as long as it lives.
    const std::filesystem::path target =
        folder_ / (std::to_string(++copies_) + "-" + source.filename().u8string());
    std::error_code copyError;
    if (!std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing,
                                    copyError)) {
        *error = "cannot copy '" + path_ + "' for loading: " + copyError.message();
        return false;
    }
    *copy = target.u8string();
    return true;
}

// With settleSeconds 0.5 and a new stamp first seen at 10.0, this returns false at 10.0 and at
// 10.3, then true at 10.6. Another change at 10.4 restarts the wait. It keeps returning true until
// Snapshot moves loaded_.
bool PluginWatcher::Changed(double now) {
    const Stamp current = Read();
    if (!current.exists || current == loaded_) {
        // A file back at the loaded stamp, or gone, clears the candidate, so its reappearance
        // starts a fresh settle wait.
        candidate_ = loaded_;
        return false;
    }
    if (!(current == candidate_)) {
        candidate_ = current;
        candidateSince_ = now;
        return false;
    }
    return now - candidateSince_ >= settleSeconds_;
}

}  // namespace ffhost
