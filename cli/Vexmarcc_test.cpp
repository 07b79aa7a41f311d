#include "cli/Vexmarcc.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "compiler/special_path.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

const char* const kMission =
    "mission m;\r\nvar flag = 2;\r\nfunction Main;\r\nbegin\r\n  flag := flag + 1;\r\nend;\r\n";

class VexmarccTest : public ::testing::Test {
protected:
    void TearDown() override { InitPathConstants(); }

    // Runs the driver and returns its output; the status goes to status_.
    std::string Run(std::vector<std::string> params) {
        std::ostringstream out;
        status_ = RunVexmarcc(params, out);
        return out.str();
    }

    TTestDir dir_;
    TScopedEnv config_{"VEXMAR_CONFIG_DIR", dir_.Path() + "config"};
    TScopedEnv tmp_{"TMPDIR", dir_.Path()};
    TScopedEnv wine_{"WINEPREFIX", dir_.Path() + "wine"};
    int status_ = -1;
};

TEST_F(VexmarccTest, CompilesAMissionIntoItsFile) {
    std::string source = dir_.Write("src/m.pas", kMission);
    dir_.Write("out/.keep", "");
    std::string out = Run({source, "-o" + dir_.Path() + "out", "-x"});
    EXPECT_EQ(status_, esDone) << out;
    // Options are examined before the banner.
    EXPECT_EQ(out.rfind("Invalid option: \"-x\"\n** Vexmar 1.0 V24i **\n", 0), 0u) << out;
    std::string mis = ReadFileBytes(dir_.Path() + "out/m.mis");
    EXPECT_EQ(mis.substr(0, 4), "FORM");
    for (const std::string& line : std::vector<std::string>{"output to: " + dir_.Path() + "out/",
                                                   dir_.Path() + "src/ (SourceDir) added to searchpath",
                                                   "compiling " + source + "...",
                                                   "[m, 6] now linking it all together...",
                                                   "******* " + dir_.Path() + "out/m.mis ******* (" + std::to_string(mis.size()) + " bytes)"})
        EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
}

TEST_F(VexmarccTest, OutcomesAndStatuses) {
    std::string good = dir_.Write("m.pas", kMission);
    std::string bad = dir_.Write("bad.pas", "mission m;\nvar x\n");
    struct Case {
        std::vector<std::string> params;
        int status;
        std::vector<std::string> lines;   // expected lines
        std::vector<std::string> absent;  // texts that must not appear
    } cases[] = {
        {{}, esUsage, {"Usage: vexmarcc <filename> [options]", "       -s               keep silent)"}, {"output to"}},
        {{good, "-p*"}, esUsage, {"Invalid option: \"-p*\""}, {"** Vexmar", "compiling"}},
        {{"-lpc"}, esDone, {"Now listing path constants:"}, {"** Vexmar"}},
        {{dir_.Path() + "nowhere/q.pas", "-o" + dir_.Path()}, esFailed, {"q.pas not found!"}, {"couldn't compile"}},
        {{bad, "-o" + dir_.Path()}, esFailed, {"couldn't compile " + bad}, {"*******"}},
        {{"-rpcnone"}, esFailed, {"none could not be deleted!"}, {"** Vexmar"}},
        {{good, "/S", "-o" + dir_.Path()}, esDone, {"compiling " + good + "..."}, {"now linking"}},
        {{good, "-lsp", "-o" + dir_.Path()}, esDone, {"Now listing search pathes:", "0: " + dir_.Path()}, {}},
    };
    for (const Case& c : cases) {
        std::string out = Run(c.params);
        SCOPED_TRACE(out);
        EXPECT_EQ(status_, c.status);
        for (const std::string& line : c.lines) EXPECT_NE(out.find(line + "\n"), std::string::npos) << line;
        for (const std::string& text : c.absent) EXPECT_EQ(out.find(text), std::string::npos) << text;
    }
}

TEST_F(VexmarccTest, StoredPathConstants) {
    EXPECT_EQ(Run({"-apcart=/data/art/"}), "");
    EXPECT_EQ(status_, esDone);
    EXPECT_EQ(TRegistryStore().ReadValue(kVexmarKey, "art").value_or(""), "/data/art/");
    std::string listed = Run({"-lpc"});
    EXPECT_NE(listed.find("$art$: /data/art\n"), std::string::npos) << listed;
    EXPECT_EQ(Run({"-rpcart"}), "art deleted!\n");
    EXPECT_EQ(status_, esDone);
}

TEST_F(VexmarccTest, FileNameIsNotTakenForAnOption) {
    // "post.pas" would otherwise read as the option "o" with the argument "st.pas".
    dir_.Write("post.pas", kMission);
    std::string here = CurrentDir();
    ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
    std::string out = Run({"post.pas"});
    ASSERT_EQ(::chdir(here.c_str()), 0);
    EXPECT_EQ(status_, esDone) << out;
    EXPECT_TRUE(FileExists(dir_.Path() + "m.mis")) << out;
}

}  // namespace
}  // namespace vexmar
