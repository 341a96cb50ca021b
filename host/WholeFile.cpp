// Checked writes under a temporary name, renamed into place once complete.
#include "WholeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "Failure.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace host {
namespace {

// On Windows the UTF-8 path becomes a wide string so that names outside the local code page open;
// elsewhere fopen takes the bytes as they are.
std::FILE* OpenForWriting(const std::string& path) {
#ifdef _WIN32
    return _wfopen(fs::u8path(path).wstring().c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

// fwrite, fflush and fclose need not set errno, so a zero code falls back to the phrase the caller
// gives.
std::string Reason(int code, const char* otherwise) { return code ? std::strerror(code) : otherwise; }

// Writes all bytes to `path` (created or truncated) and closes it; any failure names `shownPath`,
// the name the user knows.
bool WriteAll(const std::string& path, const std::string& shownPath, const void* data, std::size_t size,
              std::string* error) {
    // Cleared before each step so that a stale errno from earlier work is never reported as this
    // file's cause.
    errno = 0;
    std::FILE* file = OpenForWriting(path);
    if (!file) return Fail(error, "cannot write '" + shownPath + "': " + Reason(errno, "cannot create it"));
    errno = 0;
    // A zero size skips fwrite, so null data with no bytes is never handed to it.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const bool flushed = written && std::fflush(file) == 0;
    // Kept before fclose can overwrite errno; the write's or flush's cause is reported ahead of
    // the close's.
    const int writeCode = errno;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed) return true;
    const int code = writeCode ? writeCode : errno;
    return Fail(error, "cannot write '" + shownPath + "': " + Reason(code, "a short write"));
}

fs::file_status StatusOf(const std::string& path) {
    std::error_code ignored;
    return fs::status(fs::u8path(path), ignored);
}

}  // namespace

std::string TemporaryPathBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    char token[16];
    // Multiplying the counter by an odd constant maps distinct counters to distinct 32-bit values,
    // so calls in one process get different tokens until the counter wraps; the seed varies them
    // between processes.
    std::snprintf(token, sizeof token, "%08x", seed + counter.fetch_add(1) * 2654435761u);
    const fs::path file = fs::u8path(path);
    return (file.parent_path() /
            fs::u8path(".ffhost-" + std::string(token) + "." + file.filename().u8string()))
        .u8string();
}

PendingFile::~PendingFile() { Discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::move(other.temporary_)) {
    // The moved-from object must forget the temporary, or its destructor would remove the file
    // this one now holds.
    other.temporary_.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        // The temporary held before is removed first, so taking over another's does not leave it
        // on disk.
        Discard();
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        other.temporary_.clear();
    }
    return *this;
}

bool PendingFile::Write(const std::string& path, const void* data, std::size_t size, std::string* error) {
    Discard();
    if (path.empty()) return Fail(error, "cannot write a file with an empty name");
    if (!data && size > 0) return Fail(error, "no bytes to write to '" + path + "'");
    path_ = path;
    temporary_ = TemporaryPathBeside(path);
    // The final path is passed as the name to show, so errors never mention the hidden temporary.
    if (WriteAll(temporary_, path, data, size, error)) return true;
    Discard();
    return false;
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* error) {
#ifdef _WIN32
    if (MoveFileExW(fs::u8path(from).c_str(), fs::u8path(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    return Fail(error, std::system_category().message(static_cast<int>(GetLastError())));
#else
    std::error_code failure;
    fs::rename(fs::u8path(from), fs::u8path(to), failure);
    // Fail is reached only when the rename reported an error.
    return !failure || Fail(error, failure.message());
#endif
}

bool PendingFile::Commit(std::string* error) {
    // Reached when Write failed or was never called, or after a Commit already moved the file.
    if (temporary_.empty()) return Fail(error, "nothing was written to '" + path_ + "'");
    std::string reason;
    if (!MoveIntoPlace(temporary_, path_, &reason)) {
        Discard();
        return Fail(error, "cannot write '" + path_ + "': " + reason);
    }
    // The temporary name is gone after the rename; clearing it keeps Discard and the destructor
    // from acting.
    temporary_.clear();
    return true;
}

void PendingFile::Discard() {
    if (temporary_.empty()) return;
    std::error_code ignored;
    fs::remove(fs::u8path(temporary_), ignored);
    temporary_.clear();
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string* error) {
    // Errors are ignored: a missing path gives a status that is neither a folder nor existing,
    // which takes the temporary-file route.
    const fs::file_status status = StatusOf(path);
    if (fs::is_directory(status)) return Fail(error, "cannot write '" + path + "': it is a folder");
    // A rename here would replace the device or pipe with a regular file.
    if (fs::exists(status) && !fs::is_regular_file(status)) return WriteAll(path, path, data, size, error);
    PendingFile file;
    return file.Write(path, data, size, error) && file.Commit(error);
}

}  // namespace host
