/*
 * Builds the ordered candidate folders for an application folder: the documents folder, then
 * Documents under OneDrive, USERPROFILE and PUBLIC where set, each ending in the separator.
 * CandidateFolders composes this list on first use and keeps it.
 */
#include <cstdlib>
#include <utility>

#include "UserFolders.h"

namespace platform {

FolderSources SystemFolderSources() {
    FolderSources sources;
    sources.documents = DocumentsFolder;
    sources.environment = [](const char* variable) -> const char* { return std::getenv(variable); };
    return sources;
}

std::vector<std::string> ComposeCandidateFolders(const std::string& name, const FolderSources& sources) {
    const std::string separator(1, sources.separator);
    const std::string leaf = name + separator;
    std::vector<std::string> folders;
    const std::string documents = sources.documents ? sources.documents() : std::string();
    if (!documents.empty()) folders.push_back(documents + separator + leaf);
    if (!sources.environment) return folders;
    for (const char* variable : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
        if (const char* value = sources.environment(variable)) {
            // With name "App", separator '\\' and OneDrive "D:\Cloud", this adds
            // "D:\Cloud\Documents\App\".
            folders.push_back(value + separator + "Documents" + separator + leaf);
        }
    }
    return folders;
}

CandidateFolders::CandidateFolders(std::string name, FolderSources sources)
    : name_(std::move(name)), sources_(std::move(sources)) {}

const std::vector<std::string>& CandidateFolders::List() {
    // An empty list is composed again on each call.
    if (folders_.empty()) folders_ = ComposeCandidateFolders(name_, sources_);
    return folders_;
}

}  // namespace platform
