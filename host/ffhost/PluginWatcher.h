// Notices when a plug-in library is rebuilt and hands out a private copy of each build. Loading
// a copy, never the file itself, lets the new build load while the old one is still in use (the
// loader would hand back the library already loaded from that path) and keeps a build written
// over the old file in place from pulling pages out from under the running plug-in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace ffhost {

class PluginWatcher {
public:
    // `settleSeconds`: how long the file must stay unchanged before it counts as rebuilt, since
    // a linker writes it in several steps.
    PluginWatcher(std::string path, double settleSeconds);
    ~PluginWatcher();
    PluginWatcher(const PluginWatcher&) = delete;
    PluginWatcher& operator=(const PluginWatcher&) = delete;

    // Copies the library as it is now into the private folder; the copy's path is what to load.
    // The stamp of the copied file becomes the one later changes are measured against.
    bool Snapshot(std::string* copy, std::string* error);

    // True once the file differs from the last snapshot and has been steady for the settle time
    // (`now` in seconds of a steady clock). A missing file (between a build's steps) is no change.
    bool Changed(double now);

    const std::string& Path() const { return path_; }

private:
    struct Stamp {
        std::int64_t modified = 0;
        std::uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp& other) const {
            return modified == other.modified && size == other.size && exists == other.exists;
        }
    };
    Stamp Read() const;

    std::string path_;
    double settleSeconds_;
    std::filesystem::path folder_;  // private copies, removed with the watcher
    int copies_ = 0;
    Stamp loaded_;
    Stamp candidate_;
    double candidateSince_ = 0.0;
};

}  // namespace ffhost
