/*
 * Prefers XDG_DOCUMENTS_DIR, else $HOME/Documents; a variable that is set but empty counts as
 * unset.
 */
#include <cstdlib>

#include "UserFolders.h"

namespace platform {

std::string DocumentsFolder() {
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    if (documents && *documents) return documents;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/Documents";
    return {};
}

}  // namespace platform
