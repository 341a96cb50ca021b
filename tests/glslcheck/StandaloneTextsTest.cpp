// Every GLSL text of the framework that stands alone (the analysis, copy, blit and debris passes and
// their vertex program) as its file holds it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OfflineValidator.h"

namespace {

std::vector<std::string> StandaloneTexts() {
    std::vector<std::string> paths;
    std::istringstream list(ORV_STANDALONE_GLSL);
    for (std::string path; std::getline(list, path, '|');) paths.push_back(path);
    return paths;
}

TEST(StandaloneTexts, EachValidatesAt410Core) {
    const std::vector<std::string> paths = StandaloneTexts();
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file) << "cannot read";
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.rfind("#version 410 core\n", 0), 0u);
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const bool vertex = name.find("_vert.") != std::string::npos;
        const orvtest::Validation result = orvtest::ValidateOffline(text, name, vertex ? "vert" : "frag");
        EXPECT_TRUE(result.valid) << result.log;
    }
}

}  // namespace
