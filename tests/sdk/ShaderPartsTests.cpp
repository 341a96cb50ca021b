/*
 * Checks the marker scheme for joined shader parts: part n starts with a #line directive giving
 * source string n and numbering its lines from n×100000+1. NameShaderParts maps log locations back
 * to the part's name and its own line. Logs in several driver formats are covered, along with
 * locations it must leave untouched.
 */
#include <gtest/gtest.h>

#include "ShaderParts.h"

namespace {

TEST(ShaderParts, EachPartCountsItsLinesInARangeOfItsOwn) {
    const std::string text =
        JoinShaderParts({{"a.glsl", "float a;\n"}, {"b.glsl", "float b;"}, {"c.glsl", ""}});
    // b.glsl has no final newline, so one is added before the next marker. The empty c.glsl still
    // gets its marker.
    EXPECT_EQ(text,
              "#line 100001 1 // a.glsl\nfloat a;\n"
              "#line 200001 2 // b.glsl\nfloat b;\n"  // the unfinished line is ended before the next marker
              "#line 300001 3 // c.glsl\n");
}

TEST(ShaderParts, LogLocationsNameThePartAndItsOwnLine) {
    const std::string text =
        "#version 410 core\n" + JoinShaderParts({{"lib.glsl", "x\n"}, {"strands_frag.glsl", "y\n"}});
    struct Case {
        const char* log;
        const char* named;
    };
    const Case cases[] = {
        {"0:200004(12): error: `foo' undeclared",
         "strands_frag.glsl:4(12): error: `foo' undeclared"},  // Mesa
        {"ERROR: 2:200004: 'foo' : undeclared identifier",
         "ERROR: strands_frag.glsl:4: 'foo' : undeclared identifier"},
        {"WARNING: 1:100009: unused", "WARNING: lib.glsl:9: unused"},
        {"2(200004) : error C1008: undefined variable",
         "strands_frag.glsl(4) : error C1008: undefined variable"},
        {"0:3(1): error: in the header", "0:3(1): error: in the header"},  // before the first marker
        {"0:700001(1): error: no such part", "0:700001(1): error: no such part"},
        {"error: 0:200004 mentioned later in a line", "error: 0:200004 mentioned later in a line"},
        {"0:x(1): not a location", "0:x(1): not a location"},
        {"0:99999999999999999999(1): too long", "0:99999999999999999999(1): too long"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NameShaderParts(c.log, text), c.named) << c.log;

    // Each log line is mapped on its own, and text without any marker leaves the log unchanged.
    EXPECT_EQ(NameShaderParts("0:200001(1): a\n0:100002(3): b\n", text),
              "strands_frag.glsl:1(1): a\nlib.glsl:2(3): b\n");
    EXPECT_EQ(NameShaderParts("0:200001(1): a", "void main() {}\n"), "0:200001(1): a") << "no markers";
}

// A file whose version line stands ahead of every part keeps its own line numbers in messages.
TEST(ShaderParts, AFileSplitAtItsVersionLineKeepsItsOwnLineNumbers) {
    const VersionedFile file =
        SplitVersionLine("render_frag.glsl", "#version 410 core\nfloat a;\nfloat b;\n");
    EXPECT_EQ(file.versionLine, "#version 410 core");
    const std::string text =
        JoinVersionedParts(file.versionLine, {{"shape", "#define SHAPE 3\n"}, file.body});
    EXPECT_EQ(text,
              "#version 410 core\n"
              "#line 100001 1 // shape\n#define SHAPE 3\n"
              "#line 200002 2 // render_frag.glsl\nfloat a;\nfloat b;\n");
    EXPECT_EQ(NameShaderParts("0:200003(5): error: b", text), "render_frag.glsl:3(5): error: b");
    EXPECT_EQ(NameShaderParts("0:100001(1): error: shape", text), "shape:1(1): error: shape");

    const VersionedFile bare = SplitVersionLine("v.glsl", "#version 410 core");
    EXPECT_EQ(bare.versionLine, "#version 410 core");
    EXPECT_EQ(bare.body.text, "");
}

}  // namespace
