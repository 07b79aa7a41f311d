#include "compiler/build.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

#include "compiler/CompData.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

TEST(Build, FormatThousands) {
    struct Case {
        std::size_t n;
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {100000, "100,000"}};
    for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.n), c.text);
}

TEST(Build, CompilesTheSavedTemporaryFile) {
    TTestDir dir;
    TScopedEnv env("TMPDIR", dir.Path());
    std::vector<std::pair<std::string, std::string>> outputs;
    CompileLinkedText("IFF \"a.bin\"\n{\n  FORM \"MISN\"\n  {\n    CHUNK \"NAME\"\n    {\n      byte 7\n    }\n  }\n}\n",
                      nullptr, [&](const std::string& stream, const std::string& name) {
                          outputs.emplace_back(name, stream);
                      });
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].first, "a.bin");
    EXPECT_EQ(outputs[0].second, std::string("FORM\0\0\0\x0eMISNNAME\0\0\0\x01\x07\0", 22));
    // The temporary file keeps the text with CR LF line ends.
    EXPECT_EQ(ReadFileBytes(TempIffSourceName()).substr(0, 11), "IFF \"a.bin\"");
    EXPECT_NE(ReadFileBytes(TempIffSourceName()).find("\r\n{\r\n"), std::string::npos);
}

// The temporary file holds the text with CR LF after every line whatever its
// line ends were, and the binary file does not depend on them.
TEST(Build, TemporaryFileHasCrLfLineEnds) {
    struct Case {
        const char* name;
        std::string eol;
        std::string last;  // after the closing brace
    } cases[] = {
        {"CR LF", "\r\n", "\r\n"}, {"LF", "\n", "\n"}, {"lone CR", "\r", "\r"},
        {"no final line end", "\r\n", ""}, {"mixed", "\r\n", "\n\r\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestDir dir;
        TScopedEnv env("TMPDIR", dir.Path());
        const std::string text = "IFF \"a.bin\"" + c.eol + "{" + c.eol + "  FORM \"MISN\"" + c.eol + "  {" + c.eol +
                                 "    CHUNK \"NAME\" { byte 7 }" + c.eol + "  }" + c.eol + "}" + c.last;
        std::string output;
        CompileLinkedText(text, nullptr, [&](const std::string& stream, const std::string&) { output = stream; });
        EXPECT_EQ(output, std::string("FORM\0\0\0\x0eMISNNAME\0\0\0\x01\x07\0", 22));
        EXPECT_EQ(ReadFileBytes(TempIffSourceName()), JoinLines(SplitLines(text)));
    }
}

TEST(Build, SaveOutputFileFindsDirectoryInAnyCase) {
    TTestDir dir;
    dir.Write("Out/keep", "");
    SaveOutputFile(dir.Path() + "OUT\\m.mis", "data");
    EXPECT_EQ(ReadFileBytes(dir.Path() + "Out/m.mis"), "data");
    EXPECT_THROW(SaveOutputFile(dir.Path() + "missing/m.mis", "x"), EPlatform);
}

}  // namespace
}  // namespace vexmar
