/*
 * Writes the shader text to its file, runs the validator on that file through a shell pipe and
 * gathers everything it prints as the log.
 */
#include "GlslValidator.h"

#include <cstdio>
#include <fstream>

namespace orv::glslcheck {

Validation Validate(const std::string& validator, const std::filesystem::path& file, const std::string& text,
                    const char* stage) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return {false, "could not write " + file.string()};
    }
    const std::string command = "\"" + validator + "\" -S " + stage + " \"" + file.string() + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {false, "could not run " + command};
    Validation result;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) result.log += buffer;
    // Valid only when the validator exits with status zero; the 2>&1 above puts its errors into
    // the same log.
    result.valid = pclose(pipe) == 0;
    return result;
}

}  // namespace orv::glslcheck
