// A tiny RAM disk for tests that need a full disk: a tmpfs of a given size mounted on a folder,
// where the process may mount one (root on Linux). Elsewhere it stays unmounted, says why, and
// the test skips.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace orv::test {

class SmallDisk {
public:
    // Creates `folder` when missing and mounts a disk of `bytes` on it.
    SmallDisk(std::filesystem::path folder, std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }

    // Fills what room is left with one file, "filler", so that the next write finds the disk full.
    void Fill() const;
    const std::string& WhyNot() const { return whyNot_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace orv::test
