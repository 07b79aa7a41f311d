// End-to-end cases: each source in cli/golden is compiled by the console
// compiler; the linked IFF source text and every written file must equal the
// checked-in copies byte for byte. VEXMAR_UPDATE_GOLDEN=1 rewrites the copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/Vexmarcc.h"
#include "compiler/build.h"
#include "compiler/special_path.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

// The directory path ends in a slash, so file names are appended to it directly.
const std::string kGoldenDir = std::string(VEXMAR_SOURCE_DIR) + "/cli/golden/";

std::string ReplaceAll(std::string text, const std::string& what, const std::string& by) {
    // The search resumes after the inserted text, so a `by` that contains `what` is not matched
    // again.
    for (std::size_t pos = 0; (pos = text.find(what, pos)) != std::string::npos; pos += by.size())
        text.replace(pos, what.size(), by);
    return text;
}

void CheckOrUpdate(const std::string& goldenName, const std::string& actual) {
    std::string path = kGoldenDir + goldenName;
    // When the variable is set to any value, the checked-in copy is overwritten and nothing is
    // compared, so the case passes whatever the output.
    if (std::getenv("VEXMAR_UPDATE_GOLDEN")) {
        WriteFileAtomic(path, actual);
        return;
    }
    ASSERT_TRUE(FileExists(path)) << "missing golden file " << goldenName;
    EXPECT_TRUE(ReadFileBytes(path) == actual) << "differs from " << goldenName;
}

TEST(Golden, SourcesCompileToTheCheckedInFiles) {
    struct Case {
        const char* source;
        std::vector<std::string> outputs;  // files the build writes
    } cases[] = {
        {"bare_mission", {"bare.mis"}},
        {"bare_series", {"bare.srs"}},
        {"objectives", {"goals.mis", "goals.iff"}},
        {"sector", {"space.sec"}},
        {"iffunit", {"hand.iff"}},
        {"plain_unit", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TTestDir dir;
        // Temporary files and the configuration go into this case's own directory, so cases cannot
        // see each other's files.
        TScopedEnv tmp("TMPDIR", dir.Path());
        TScopedEnv config("VEXMAR_CONFIG_DIR", dir.Path() + "config");
        // Path constants are set up again only after both variables change, so this case's
        // directories are the ones used.
        InitPathConstants();
        std::ostringstream out;
        int status = RunVexmarcc({kGoldenDir + c.source + ".pas", "-o" + dir.Path()}, out);
        ASSERT_EQ(status, esDone) << out.str();
        // The case directory is replaced by %out%/, so the checked-in text does not depend on
        // where the test ran.
        std::string linked = ReplaceAll(ReadFileBytes(TempIffSourceName()), dir.Path(), "%out%/");
        CheckOrUpdate(std::string(c.source) + ".txt", linked);
        for (const std::string& name : c.outputs) {
            // Each written file must be announced in the output by a banner line that holds its
            // full path.
            EXPECT_NE(out.str().find("******* " + dir.Path() + name + " *******"), std::string::npos) << out.str();
            ASSERT_TRUE(FileExists(dir.Path() + name)) << name;
            CheckOrUpdate(name, ReadFileBytes(dir.Path() + name));
        }
        // A unit that writes no file must print no banner at all.
        if (c.outputs.empty()) {
            EXPECT_EQ(out.str().find("*******"), std::string::npos);
        }
    }
    // Runs after the scoped variables are restored, so later tests see path constants taken from
    // the real environment.
    InitPathConstants();
}

}  // namespace
}  // namespace vexmar
