#include "compiler/build.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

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

TEST(Build, SaveOutputFileFindsDirectoryInAnyCase) {
    TTestDir dir;
    dir.Write("Out/keep", "");
    SaveOutputFile(dir.Path() + "OUT\\m.mis", "data");
    EXPECT_EQ(ReadFileBytes(dir.Path() + "Out/m.mis"), "data");
    EXPECT_THROW(SaveOutputFile(dir.Path() + "missing/m.mis", "x"), EPlatform);
}

}  // namespace
}  // namespace vexmar
