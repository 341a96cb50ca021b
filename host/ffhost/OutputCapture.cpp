// Keeping a plug-in's standard output aside while it loads, for the play window's messages.
#include "OutputCapture.h"

#include <unistd.h>

namespace ffhost {

OutputCapture::OutputCapture() {
    // Flushing first sends text buffered before the capture to the real standard output.
    std::fflush(stdout);
    file_ = std::tmpfile();
    // When tmpfile or dup fails, nothing is redirected and Finish returns empty text.
    saved_ = file_ ? dup(STDOUT_FILENO) : -1;
    if (saved_ >= 0) {
        dup2(fileno(file_), STDOUT_FILENO);
    } else if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

OutputCapture::~OutputCapture() { Finish(); }

const std::string& OutputCapture::Finish() {
    if (saved_ < 0) return text_;
    // Flushing before restoring puts the last buffered text into the file.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    std::rewind(file_);
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) text_.append(chunk, got);
    std::fclose(file_);
    file_ = nullptr;
    std::fputs(text_.c_str(), stderr);
    return text_;
}

}  // namespace ffhost
