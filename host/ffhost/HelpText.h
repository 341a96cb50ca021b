// What `ffhost --help` and `ffhost COMMAND --help` print.
#pragma once

#include <string>

namespace ffhost {

// The help for a topic: "info", "render", or anything else for the overview.
std::string HelpText(const std::string& topic);

}  // namespace ffhost
