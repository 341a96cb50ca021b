/*
 * Checks the host's dynamic-library loader, and the plug-in loader built on it, against fixture
 * libraries whose paths come from the ORV_HOST_FIXTURE_* macros. One fixture exports the entry
 * point and log hook, one only the entry point, and one neither. PluginLibrary::Load is expected
 * to resolve plugMain and an optional SetLogCallback and to look up other exports by name. On
 * failure it fills an error string that names the path and then gives the system's reason.
 * LoadedPlugin::Load must pass such a library failure on unchanged, and must add its own failure
 * when the plug-in gives no information record.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LoadedPlugin.h"
#include "PluginLibrary.h"

namespace {

TEST(PluginLibrary, ResolvesBothExportsOfAPlugin) {
    std::string error;
    auto library = host::PluginLibrary::Load(ORV_HOST_FIXTURE_EFFECT, &error);
    ASSERT_TRUE(library) << error;
    EXPECT_NE(library->Main(), nullptr);
    EXPECT_NE(library->SetLogCallback(), nullptr);
    EXPECT_EQ(library->Path(), ORV_HOST_FIXTURE_EFFECT);
    // FixtureCallLog is an extra export of this fixture, so Symbol is shown reaching past the two
    // standard entry points.
    EXPECT_NE(library->Symbol("FixtureCallLog"), nullptr);
    EXPECT_EQ(library->Symbol("NoSuchExport"), nullptr);
    // A null name must give null rather than being passed on as a lookup.
    EXPECT_EQ(library->Symbol(nullptr), nullptr);
}

TEST(PluginLibrary, FailuresNameThePathAndTheCause) {
    const std::string notALibrary =
        (std::filesystem::temp_directory_path() / "orv_host_not_a_library.so").string();
    // A text file with a library extension, so the system loader rejects its contents rather than
    // its path.
    std::ofstream(notALibrary) << "plain text";
    const std::string missing = "/nonexistent/orv/libNothing.so";
    // Not UTF-8: how a Windows-1252 command line spells a folder named "José".
    const std::string missingNotUtf8 = "/nonexistent/Jos\xe9/libNothing.so";
    struct Case {
        std::string path;
        std::vector<std::string> mentions;
    };
    // Each case lists pieces the error must contain; the first piece also sets the minimum length
    // checked after the inner loop.
    const Case cases[] = {
        // Where the absolute form differs from the argument (Windows), the tried path follows.
        {missing, {"cannot load plug-in library '" + missing + "'"}},
        {missingNotUtf8, {"cannot load plug-in library '" + missingNotUtf8 + "'"}},
        {notALibrary, {"cannot load plug-in library '" + notALibrary + "'"}},
        {ORV_HOST_FIXTURE_NO_EXPORTS, {ORV_HOST_FIXTURE_NO_EXPORTS, "does not export plugMain"}},
        {"", {"empty path"}},
    };
    for (const Case& c : cases) {
        std::string libraryError, pluginError;
        EXPECT_FALSE(host::PluginLibrary::Load(c.path, &libraryError)) << c.path;
        EXPECT_FALSE(host::LoadedPlugin::Load(c.path, &pluginError)) << c.path;
        EXPECT_EQ(pluginError, libraryError) << "loading a plug-in reports the library's failure as it is";
        for (const std::string& mention : c.mentions) {
            EXPECT_NE(libraryError.find(mention), std::string::npos)
                << "'" << libraryError << "' lacks '" << mention << "'";
        }
        // The error must be longer than its first piece, so more text follows it; for the empty
        // path that means more than the 10 characters of "empty path".
        EXPECT_GT(libraryError.size(), c.mentions.front().size())
            << "the system's reason follows: " << libraryError;
    }
    // A null error pointer is accepted; the load must still fail.
    EXPECT_FALSE(host::PluginLibrary::Load(missing, nullptr));
    std::filesystem::remove(notALibrary);
}

TEST(PluginLibrary, SetLogCallbackIsOptional) {
    std::string error;
    auto library = host::PluginLibrary::Load(ORV_HOST_FIXTURE_MAIN_ONLY, &error);
    ASSERT_TRUE(library) << error;
    EXPECT_NE(library->Main(), nullptr);
    EXPECT_EQ(library->SetLogCallback(), nullptr);
    // This one answers every code with failure, so as a plug-in it stops at its identity.
    EXPECT_FALSE(host::LoadedPlugin::Load(ORV_HOST_FIXTURE_MAIN_ONLY, &error));
    EXPECT_NE(error.find("returned no information record"), std::string::npos) << error;
}

// A bare file name is a file in the current folder, not a name for the system's library search;
// a failure names the path that was tried.
TEST(PluginLibrary, BareNameIsAFileInTheCurrentFolder) {
    namespace fs = std::filesystem;
    const fs::path fixture = fs::u8path(ORV_HOST_FIXTURE_EFFECT);
    const fs::path saved = fs::current_path();
    // The working folder is process-wide, so both loads and the expected tried path are done while
    // it is changed, and it is restored before any check runs.
    fs::current_path(fixture.parent_path());
    std::string error, missingError;
    auto library = host::PluginLibrary::Load(fixture.filename().u8string(), &error);
    const bool missingLoaded = host::PluginLibrary::Load("orv_no_such_plugin.so", &missingError) != nullptr;
    // Built from the current folder because the loader is expected to turn a bare name into this
    // absolute path and report it.
    const std::string tried = (fs::current_path() / "orv_no_such_plugin.so").u8string();
    fs::current_path(saved);
    EXPECT_TRUE(library) << error;
    EXPECT_FALSE(missingLoaded);
    EXPECT_NE(missingError.find("(tried '" + tried + "')"), std::string::npos) << missingError;
}

}  // namespace
