// Per-user folders where the plug-in may find a marker or write a log: the documents folder and
// the ordered candidate folders for a named application folder inside it. Texts are UTF-8.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// The user's documents folder: on Windows the shell's personal folder (SHGetFolderPathW, loaded
// at run time so the library never imports shell32); elsewhere $XDG_DOCUMENTS_DIR or
// $HOME/Documents. Empty when unknown.
std::string DocumentsFolder();

// Where the candidate list comes from; the system's sources by default, fakes in tests.
struct FolderSources {
    std::function<std::string()> documents;
    // Like getenv: null when the variable is not set.
    std::function<const char*(const char*)> environment;
    char separator = kPathSeparator;
};

FolderSources SystemFolderSources();

// The candidate folders for the application folder `name`, in order of preference, each ending
// in the separator: the documents folder, then the Documents folders under %OneDrive%,
// %USERPROFILE% and %PUBLIC% where those are set. Folders are neither tested for existence nor
// deduplicated.
std::vector<std::string> ComposeCandidateFolders(const std::string& name, const FolderSources& sources);

// The candidate list built on first use and kept, or built again on the next use while no
// candidate could be formed (the environment of a host process can still change early on).
class CandidateFolders {
public:
    CandidateFolders(std::string name, FolderSources sources);

    const std::vector<std::string>& List();

private:
    std::string name_;
    FolderSources sources_;
    std::vector<std::string> folders_;
};

}  // namespace platform
