// Starting Xvfb on a free display number, which it reports on its standard output.
#include "PrivateDisplay.h"

#include <string>

namespace ffhost {

void PrivateDisplay::SetUp() {
    std::string error;
    server_ =
        ChildProcess::Start({"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"},
                            ChildProcess::Direction::FromChild, &error);
    ASSERT_TRUE(server_) << "Xvfb did not start (scripts/bootstrap.sh installs it): " << error;
    std::string display;
    for (char c; server_->Read(&c, 1) == 1 && c != '\n';) display += c;
    ASSERT_FALSE(display.empty()) << "Xvfb gave no display number";
    ASSERT_TRUE(SetEnvironment("DISPLAY", ":" + display));
}

void PrivateDisplay::TearDown() {
    if (server_) server_->Stop();
}

}  // namespace ffhost
