// Mounting and unmounting the test's RAM disk.
#include "SmallDisk.h"

#include <cstdio>
#include <vector>

#if defined(__linux__)
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#endif

namespace orv::test {

// When the folder cannot be made, no mount is tried: Mounted() stays false and WhyNot() holds the
// reason.
SmallDisk::SmallDisk(std::filesystem::path folder, std::size_t bytes) : folder_(std::move(folder)) {
    std::error_code failure;
    std::filesystem::create_directories(folder_, failure);
    if (failure) {
        whyNot_ = "cannot make " + folder_.string() + ": " + failure.message();
        return;
    }
#if defined(__linux__)
    // For bytes = 65536 this gives "size=65536,mode=0777", so any user can write on the mounted
    // disk.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    // mount returns 0 on success; any other result leaves the disk unmounted, with errno read on
    // the next line.
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_) whyNot_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
#else
    (void)bytes;
    whyNot_ = "small RAM disks are made on Linux only";
#endif
}

void SmallDisk::Fill() const {
    std::FILE* filler = std::fopen((folder_ / "filler").string().c_str(), "wb");
    // A file that cannot be opened leaves the disk as it was, with no sign of failure.
    if (!filler) return;
    // The disk hands out whole pages, so page-sized writes leave no room at all.
    const std::vector<char> block(4096, 'f');
    // Flushing after each block makes the write that finds the disk full fail in this loop rather
    // than in fclose.
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
}

SmallDisk::~SmallDisk() {
#if defined(__linux__)
    // MNT_DETACH unmounts even while files on the disk are still open; the folder itself stays.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
#endif
}

}  // namespace orv::test
