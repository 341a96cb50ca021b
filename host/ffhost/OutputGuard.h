// What a render may do to files that exist already, decided before anything is written: an
// output that is the input is refused; an existing output is replaced only with -y (and only
// once the new one is complete), kept with -n and otherwise refused; a frame folder or pattern
// never mixes frames of two renders.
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

// For the line -y prints, given the existing outputs and the frames the render will write:
// "replacing 'out.mp4' once the render is complete", or, for frames, how many files a render
// of `frames` frames replaces and how many earlier frames it deletes.
std::string DescribeReplaced(const RenderOptions& options, const std::vector<std::string>& existing,
                             int frames);

}  // namespace ffhost
