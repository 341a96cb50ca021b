// What `ffhost --help` and `ffhost COMMAND --help` print.
#pragma once

#include <string>

namespace ffhost {

// The help for a topic: a command's name, or anything else for the overview.
std::string HelpText(const std::string& topic);

// True for the topics `ffhost help TOPIC` knows.
bool HasHelpTopic(const std::string& topic);

// "ffhost help info, ffhost help render or ffhost help validate", for messages.
std::string HelpTopicList();

}  // namespace ffhost
