// While alive, what the process writes to its standard output (a plug-in's compile messages)
// is kept aside; Text() gives it once the capture ends, and the text also goes on to standard
// error, where ffhost's other commands put those messages. POSIX only, as is `play`.
#pragma once

#include <cstdio>
#include <string>

namespace ffhost {

class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Ends the capture (once) and returns what was written meanwhile.
    const std::string& Finish();

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
    std::string text_;
};

}  // namespace ffhost
