#include "Ffmpeg.h"

#include "System.h"

namespace ffhost {

std::string RequireProgram(const std::string& program, const std::string& purpose, std::string* error) {
    std::string path = FindProgram(program);
    if (path.empty()) {
        *error =
            purpose + " needs " + program + ", which is not installed or not on the PATH: install ffmpeg " +
            "(on Debian: sudo apt-get install ffmpeg, or scripts/bootstrap.sh --render), or use PNG files";
    }
    return path;
}

}  // namespace ffhost
