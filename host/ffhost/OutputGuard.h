// What a render may do to files that exist already, decided before anything is written: an
// output that is the input is refused; an existing output is replaced only with -y, kept with -n
// and otherwise refused; a frame folder or pattern never mixes frames of two renders.
#pragma once

#include <string>
#include <vector>

#include "Arguments.h"

namespace ffhost {

// The existing files the render would replace: the output file, the frames of the output's
// folder or pattern (any frame number), the contact sheet.
std::vector<std::string> ExistingOutputs(const RenderOptions& options);

// False when the outputs may not be written, with the exit code (kExitUsage when the command line
// should change, kExitFailure when -n keeps a file) and a message that names the way out.
bool CheckOutputs(const RenderOptions& options, int* exitCode, std::string* error);

// "replacing 'out.mp4'" or "replacing 12 files ('a' to 'b')", for the line -y prints.
std::string DescribeReplaced(const std::vector<std::string>& existing);

// Deletes the frames an earlier render left in the output folder or under the output pattern, so
// that the folder holds this render's frames alone. False, with the reason, when one cannot go.
bool RemoveOldFrames(const OutputSpec& output, std::string* error);

}  // namespace ffhost
