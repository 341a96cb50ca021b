// The text of the calling thread's last Windows error, for messages a user reads. Windows only.
#pragma once

#include <string>

namespace platform {

// The system's own description followed by the code, for example "Access is denied. (Windows
// error 5)"; just "Windows error N" when the system has no text for the code. Read it before
// any other Windows call can change the last error.
std::string LastErrorText();

}  // namespace platform
