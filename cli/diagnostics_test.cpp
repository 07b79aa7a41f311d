// Diagnostics as editors and build tools read them: one gcc-style line per
// error, warning and hint, at the file, line and column of the source, also
// for errors the IFF stage finds in the text a unit was linked into.
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <sstream>

#include "cli/Vexmarcc.h"
#include "compiler/CompData.h"
#include "compiler/special_path.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

struct TRun {
    int status;
    std::string out;
    std::string err;
};

class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        here_ = CurrentDir();
        ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(::chdir(here_.c_str()), 0);
        InitPathConstants();
    }

    TRun Run(const std::vector<std::string>& params) {
        std::ostringstream out, err;
        int status = RunVexmarcc(params, out, err);
        return {status, out.str(), err.str()};
    }

    TTestDir dir_;
    TScopedEnv config_{"VEXMAR_CONFIG_DIR", dir_.Path() + "config"};
    TScopedEnv tmp_{"TMPDIR", dir_.Path()};
    TScopedEnv wine_{"WINEPREFIX", dir_.Path() + "wine"};
    std::string here_;
};

const std::regex kGccLine(R"(^(.+):(\d+):(\d+): (error|warning|note): (.+)$)");

struct TBadSource {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // the first one is compiled
    std::string file;                                         // expected place
    int line;
    int column;
    std::string severity;
    std::string message;
    std::string classic;  // the designed line that reports it
};

TEST_F(DiagnosticsTest, EveryPlaceIsReadableInTheGccFormAndTheDesignedOutputStays) {
    const TBadSource cases[] = {
        {"scanner: a number beyond 32 bits",
         {{"m.pas", "mission m;\nvar a = 99999999999;\n"}},
         "m.pas", 2, 9, "error", "\"99999999999\" is not a valid integer value", "[m, 2] ERROR: "},
        {"declaration level",
         {{"m.pas", "mission m;\nvar a;\n   bogus;\n"}},
         "m.pas", 3, 4, "error", "expected \"<Declaration>\" but found \"bogus\"", "[m, 3] ERROR: "},
        {"statement after tabs, a tab is one column",
         {{"m.pas", "mission m;\nfunction Main;\nbegin\n\t\tnothing := 1;\nend;\n"}},
         "m.pas", 4, 3, "error", "expected \"<statement>\" but found \"NOTHING\"", "[m, 4] ERROR: "},
        {"object after a comment on its line",
         {{"m.pas", "mission m;\nobject o(NAVPOINT)\n  x: 1; /* c */ y 2;\n"}},
         "m.pas", 3, 19, "error", "expected \":\" but found \"2\"", "[m, 3] ERROR: "},
        {"directive",
         {{"m.pas", "mission m;\nvar a;\n  #ENDIF\n"}},
         "m.pas", 3, 4, "error", "#Endif without #Ifdef", "[m, 3] ERROR: "},
        {"a hint is a note",
         {{"m.pas", "mission m;\n #BOGUS;\nfunction Main;\nbegin\nend;\n"}},
         "m.pas", 2, 3, "note", "BOGUS is not a valid command", "[m, 2] HINT: "},
        {"error inside an included unit names that unit",
         {{"m.pas", "mission m;\n#INCLUDE part;\n"}, {"part.pas", "unit part;\n\n   bogus;\n"}},
         "part.pas", 3, 4, "error", "expected \"<Declaration>\" but found \"bogus\"", "[part, 3] ERROR: "},
        {"IFF stage: an object coordinate",
         {{"m.pas", "mission m;\nvar f;\nobject o(NAVPOINT)\n  x: 0;\n  y:  CY;\n  z: 0;\nend;\n"}},
         "m.pas", 5, 7, "error", "CY) is not a valid floating point value.", "[error] line "},
        {"IFF stage: an iff unit keeps its columns",
         {{"h.pas", "iff \"h.iff\"\n{\n  FORM \"TEST\"\n  {\n    CHUNK \"DATA\"\n    {\n      long  zz\n    }\n  }\n}\n"}},
         "h.pas", 7, 13, "error", "zz is not a valid integer value.", "[error] line "},
    };
    for (const TBadSource& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, text] : c.files) dir_.Write(name, text);
        const std::string source = c.files.front().first;
        TRun gcc = Run({source, "--diagnostics=gcc", "-s"});
        TRun classic = Run({source, "-s"});
        for (const auto& [name, text] : c.files) std::remove((dir_.Path() + name).c_str());

        // The first line with a place (the program's own notes have none).
        std::smatch m;
        std::istringstream lines(gcc.err);
        std::string first;
        while (std::getline(lines, first) && !std::regex_match(first, m, kGccLine)) {
        }
        ASSERT_FALSE(m.empty()) << gcc.err;
        EXPECT_EQ(m[1], c.file);
        EXPECT_EQ(std::stoi(m[2]), c.line);
        EXPECT_EQ(std::stoi(m[3]), c.column);
        EXPECT_EQ(m[4], c.severity);
        EXPECT_NE(m[5].str().find(c.message), std::string::npos) << m[5];
        // Progress stays on standard output, the diagnostics leave it.
        EXPECT_NE(gcc.out.find("compiling " + source + "..."), std::string::npos);
        EXPECT_EQ(gcc.out.find("ERROR"), std::string::npos) << gcc.out;
        EXPECT_EQ(gcc.out.find("HINT"), std::string::npos) << gcc.out;
        EXPECT_EQ(gcc.out.find("[error]"), std::string::npos) << gcc.out;
        // The designed form on standard output alone, with the message.
        EXPECT_EQ(classic.err, "");
        EXPECT_EQ(classic.status, gcc.status);
        EXPECT_NE(classic.out.find(c.classic), std::string::npos) << classic.out;
        EXPECT_NE(classic.out.find(m[5].str()), std::string::npos) << classic.out;
    }
}

// An error that the IFF stage finds: in the gcc form at the source place with
// the temporary text's line as a note; in the designed form one added line
// after the designed ones.
TEST_F(DiagnosticsTest, IffStageErrorsNameTheSourceLineThatProducedThem) {
    dir_.Write("m.pas", "mission m;\nobject o(NAVPOINT)\n  x: CX;\n  y: 0;\n  z: 0;\nend;\n");
    TRun gcc = Run({"--diagnostics=gcc", "m.pas", "-s"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(gcc.err, m, std::regex(R"(\nm\.pas:3:6: error: CX\) is not a valid floating point value\.\n(.+_vexmar\.txt):(\d+):(\d+): note: )")))
        << gcc.err;
    const int textLine = std::stoi(m[2]);
    const std::vector<std::string> text = SplitLines(ReadFileBytes(m[1]));
    ASSERT_LE(static_cast<std::size_t>(textLine), text.size());
    const std::string& failing = text[static_cast<std::size_t>(textLine) - 1];
    EXPECT_NE(failing.find("float CX"), std::string::npos) << failing;
    EXPECT_EQ(static_cast<std::size_t>(std::stoi(m[3])), failing.find("CX") + 1);

    TRun classic = Run({"m.pas", "-s"});
    const std::string designed = "[error] line " + m[2].str() + ": CX) is not a valid floating point value.\n";
    const std::size_t first = classic.out.find(designed);
    ASSERT_NE(first, std::string::npos) << classic.out;
    EXPECT_EQ(classic.out.substr(classic.out.find("\n", first + designed.size()) + 1),
              designed + "couldn't compile m.pas\nIFF source line " + m[2].str() + " was produced by m.pas, line 3\n");
}

}  // namespace
}  // namespace vexmar
