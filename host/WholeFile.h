// Files that appear on disk whole or not at all: written under a temporary name beside their
// final one, every write and the close checked, and renamed into place only once complete.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// "folder/.ffhost-1a2b3c4d.name.ext": a name in the same folder as `path` (so that a rename
// moves it into place), hidden, unique to this call, and ending like `path` so that tools which
// pick a format by the extension pick the same one.
std::string TemporaryPathBeside(const std::string& path);

// Renames `from` to `to`, replacing a file there (on Windows too). False with the reason.
bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* error);

// A file written under a temporary name that takes its final name on Commit. Until then the
// final path is untouched; a file never committed is removed when this goes.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Writes the bytes under a temporary name beside `path`. A short write, a full disk or a
    // failed close is an error naming `path`, and leaves nothing behind.
    bool Write(const std::string& path, const void* data, std::size_t size, std::string* error);

    // Renames the written file to its final name, replacing what is there.
    bool Commit(std::string* error);

private:
    void Discard();

    std::string path_;
    std::string temporary_;
};

// Write and Commit at once: `path` afterwards holds all the bytes, or what it held before.
// A path that exists and is not a regular file (a device such as /dev/null) is written to
// directly, with the same checks.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string* error);

}  // namespace host
