#include "OfflineValidator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace orvtest {

Validation ValidateOffline(const std::string& text, const std::string& fileName, const char* stage) {
    const std::filesystem::path folder(ORV_GLSLCHECK_TEXT_DIR);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / fileName;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file) return {false, "could not write " + path.string()};
    }
    const std::string command =
        std::string("\"") + ORV_GLSLANG_VALIDATOR + "\" -S " + stage + " \"" + path.string() + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {false, "could not run " + command};
    Validation result;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) result.log += buffer;
    result.valid = pclose(pipe) == 0;
    return result;
}

}  // namespace orvtest
