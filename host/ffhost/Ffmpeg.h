// Finding the ffmpeg programs, which ffhost uses for video but does not need otherwise.
#pragma once

#include <string>

namespace ffhost {

// The program's path, or empty with an error that names the missing program, says what needed
// it and how to get it. `purpose` reads like "video input".
std::string RequireProgram(const std::string& program, const std::string& purpose, std::string* error);

}  // namespace ffhost
