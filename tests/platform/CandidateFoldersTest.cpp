/*
 * Tests how the candidate folder list is built from a documents folder, environment variables and
 * a separator. FakeSources swaps each system source for a lambda over test data.
 * ComposeCandidateFolders is checked for order, skipped entries and bytes passed through
 * unchanged. CandidateFolders is checked for caching its list and rebuilding only while that list
 * is empty, and the system sources for putting the real documents folder first.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "UserFolders.h"

namespace {

using Environment = std::map<std::string, std::string>;

// The environment lambda returns pointers into the map's strings, so the map must outlive the
// sources; a missing name yields nullptr.
platform::FolderSources FakeSources(std::string documents, const Environment* environment, char separator) {
    platform::FolderSources sources;
    sources.documents = [documents] { return documents; };
    sources.environment = [environment](const char* name) -> const char* {
        const auto found = environment->find(name);
        return found == environment->end() ? nullptr : found->second.c_str();
    };
    sources.separator = separator;
    return sources;
}

struct ComposeCase {
    const char* name;
    std::string documents;
    Environment environment;
    char separator;
    std::vector<std::string> expected;
};

void PrintTo(const ComposeCase& c, std::ostream* out) { *out << c.name; }

class ComposeCandidateFolders : public testing::TestWithParam<ComposeCase> {};

// The app folder name and the separator are appended to each base.
TEST_P(ComposeCandidateFolders, KeepsOrderAndSkipsWhatIsMissing) {
    const ComposeCase& c = GetParam();
    const auto folders =
        platform::ComposeCandidateFolders("OrvFX", FakeSources(c.documents, &c.environment, c.separator));
    EXPECT_EQ(folders, c.expected);
}

// Duplicates are kept: the profile's Documents equals the documents folder in the first row. An
// empty documents folder is skipped, a variable set to "" still yields a folder, non-ASCII bytes
// pass through, and nothing known gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeCandidateFolders,
    testing::Values(
        ComposeCase{"EverythingInOrder",
                    "C:\\Users\\Ana\\Documents",
                    {{"OneDrive", "C:\\Users\\Ana\\OneDrive"},
                     {"USERPROFILE", "C:\\Users\\Ana"},
                     {"PUBLIC", "C:\\Users\\Public"}},
                    '\\',
                    {"C:\\Users\\Ana\\Documents\\OrvFX\\", "C:\\Users\\Ana\\OneDrive\\Documents\\OrvFX\\",
                     "C:\\Users\\Ana\\Documents\\OrvFX\\", "C:\\Users\\Public\\Documents\\OrvFX\\"}},
        ComposeCase{"NoDocumentsFolderOnlyTheProfile",
                    "",
                    {{"USERPROFILE", "C:\\Users\\Ana"}},
                    '\\',
                    {"C:\\Users\\Ana\\Documents\\OrvFX\\"}},
        ComposeCase{"VariableSetToNothingStillCounts", "", {{"PUBLIC", ""}}, '\\', {"\\Documents\\OrvFX\\"}},
        ComposeCase{"NonAsciiNamesPassThroughUntouched",
                    "/home/\xc3\xa5sa/Dokument",
                    {},
                    '/',
                    {"/home/\xc3\xa5sa/Dokument/OrvFX/"}},
        ComposeCase{"NothingKnown", "", {}, '\\', {}}),
    [](const testing::TestParamInfo<ComposeCase>& info) { return std::string(info.param.name); });

// The first List builds nothing and so builds again; once non-empty, the list stays fixed, so
// PUBLIC added later is ignored, and the documents source has been asked exactly twice.
TEST(CandidateFolders, IsBuiltAgainOnlyWhileEmpty) {
    Environment environment;
    int documentsAsked = 0;
    platform::FolderSources sources = FakeSources("", &environment, '/');
    sources.documents = [&documentsAsked] {
        ++documentsAsked;
        return std::string();
    };
    platform::CandidateFolders candidates("OrvFX", sources);

    EXPECT_TRUE(candidates.List().empty());
    environment["USERPROFILE"] = "/u";
    EXPECT_EQ(candidates.List(), (std::vector<std::string>{"/u/Documents/OrvFX/"}));
    environment["PUBLIC"] = "/p";
    EXPECT_EQ(candidates.List(), (std::vector<std::string>{"/u/Documents/OrvFX/"}));
    EXPECT_EQ(documentsAsked, 2);
}

TEST(CandidateFolders, SystemSourcesPutTheDocumentsFolderFirst) {
    const std::string documents = platform::DocumentsFolder();
    // Skips rather than fails, since an account may lack the folder.
    if (documents.empty()) GTEST_SKIP() << "this account has no documents folder";
    const auto folders = platform::ComposeCandidateFolders("OrvFX", platform::SystemFolderSources());
    ASSERT_FALSE(folders.empty());
    const std::string separator(1, platform::kPathSeparator);
    EXPECT_EQ(folders.front(), documents + separator + "OrvFX" + separator);
}

}  // namespace
