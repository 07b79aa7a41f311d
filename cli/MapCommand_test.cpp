/*
 * Checks `vexmar-iff map` through RunVexmarIff. Each test either compiles a golden mission source
 * with RunVexmarcc into a scratch directory or writes a file by hand, then runs the command and
 * inspects the exit status, both streams and the written picture. The fixture clears both streams
 * before each run, so every check sees only that run's text. The PNG rasterizer is a process-wide
 * setting, so the fixture sets it back to none after each test.
 */
#include "cli/MapCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/VexmarIff.h"
#include "cli/Vexmarcc.h"
#include "compiler/build.h"
#include "compiler/special_path.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"
#include "platform/Util.h"

namespace vexmar {
namespace {

// Golden sources and the checked-in pictures live under the source tree's cli/golden folder.
const std::string kGoldenDir = std::string(VEXMAR_SOURCE_DIR) + "/cli/golden/";

class MapCommandTest : public ::testing::Test {
protected:
    int Run(std::vector<std::string> params) {
        out_.str({});
        err_.str({});
        return RunVexmarIff(params, out_, err_);
    }
    // Compiles a golden source into the scratch directory; the written file.
    std::string Compile(const std::string& source, const std::string& output) {
        InitPathConstants();
        std::ostringstream log;
        // EXPECT rather than ASSERT: a failed compile still returns the expected path, the
        // compiler log is shown here, and the following run then fails on the missing file. The
        // caller must name the file the compiler actually writes for that source.
        EXPECT_EQ(RunVexmarcc({kGoldenDir + source, "-o" + dir_.Path()}, log), esDone) << log.str();
        return dir_.Path() + output;
    }
    // Reset after each test so a rasterizer set by one test never reaches another; PNG output has
    // to fail while none is set.
    void TearDown() override { SetMapRasterizer(nullptr); }

    TTestDir dir_;
    // Temporary and configuration files of the runs go into the scratch directory rather than the
    // user's.
    TScopedEnv tmp_{"TMPDIR", dir_.Path()};
    TScopedEnv config_{"VEXMAR_CONFIG_DIR", dir_.Path() + "config"};
    std::ostringstream out_, err_;
};

TEST_F(MapCommandTest, TheMapOfASmallMissionEqualsTheCheckedInPicture) {
    const std::string mis = Compile("map_patrol.pas", "map_patrol.mis");
    ASSERT_EQ(Run({"map", mis, "-o", dir_.Path() + "top.svg"}), 0) << err_.str();
    // The report gives the object count, the view and the written size with FormatThousands
    // grouping, so the expected text is computed from the file just written.
    EXPECT_EQ(out_.str(), "wrote " + dir_.Path() + "top.svg (6 objects, top view, " +
                              FormatThousands(ReadFileBytes(dir_.Path() + "top.svg").size()) + " bytes)\n");
    EXPECT_EQ(err_.str(), "");
    const std::string svg = ReadFileBytes(dir_.Path() + "top.svg");
    const std::string golden = kGoldenDir + "map_patrol.svg";
    // With VEXMAR_UPDATE_GOLDEN set, the picture is first written over the golden one, so the
    // comparison below passes and the checked-in file is refreshed.
    if (std::getenv("VEXMAR_UPDATE_GOLDEN")) WriteFileAtomic(golden, svg);
    // EXPECT_TRUE on == rather than EXPECT_EQ keeps a failing comparison from printing both whole
    // SVG texts.
    EXPECT_TRUE(ReadFileBytes(golden) == svg) << "differs from map_patrol.svg";
    // Names come from the file's own name list, escaped for XML.
    EXPECT_NE(svg.find(">Bandit &lt;1&gt; &amp; co</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Carrier</text>"), std::string::npos);
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);  // the nav point's circle

    // The other views and the default output name beside the file.
    ASSERT_EQ(Run({"map", mis, "--view=side"}), 0) << err_.str();
    EXPECT_NE(ReadFileBytes(mis + ".svg").find("side view: z right, y up"), std::string::npos);
    ASSERT_EQ(Run({"map", mis, "--view", "front", "-o" + dir_.Path() + "f.svg"}), 0) << err_.str();
    EXPECT_NE(ReadFileBytes(dir_.Path() + "f.svg").find("front view: x right, y up"), std::string::npos);
}

TEST_F(MapCommandTest, TheReadmePictureIsTheMapOfTheBundledExample) {
    InitPathConstants();
    std::ostringstream log;
    ASSERT_EQ(RunVexmarcc({std::string(VEXMAR_SOURCE_DIR) + "/examples/demo.pas", "-o" + dir_.Path()}, log), esDone);
    ASSERT_EQ(Run({"map", dir_.Path() + "demo.mis", "-o", dir_.Path() + "demo-map.svg"}), 0) << err_.str();
    // Checks that the report's first parenthesis opens the "(10 objects, top view" part.
    EXPECT_EQ(out_.str().find("(10 objects, top view"), out_.str().find("(")) << out_.str();
    EXPECT_TRUE(ReadFileBytes(dir_.Path() + "demo-map.svg") ==
                ReadFileBytes(std::string(VEXMAR_SOURCE_DIR) + "/examples/demo-map.svg"))
        << "examples/demo-map.svg is not the map of examples/demo.pas: make it again with the README's command";
}

TEST_F(MapCommandTest, ObjectsThatCannotBePlacedAreReported) {
    // A sector whose object lies at an infinite x.
    auto be32 = [](std::size_t n) {
        return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
    };
    // Builds an IFF FORM: "FORM", a big-endian size that counts the 4-byte id plus the body, then
    // the id and the body. The COMN chunk below is 24 bytes (id, size, 16 body bytes), so
    // form("OBJ_", comn) writes size 28 and is 36 bytes long.
    auto form = [&](const std::string& id, const std::string& body) { return "FORM" + be32(body.size() + 4) + id + body; };
    const std::string comn = std::string("COMN") + be32(16) + std::string("\x01\0\0\0\0\0\x80\x7F", 8) + std::string(8, '\0');
    const std::string sec = dir_.Write("bad.sec", form("MED_", form("OBJS", form("OBJ_", comn))));
    // An object that cannot be placed does not fail the run: the status is 0, one warning on err
    // names the object, and the same note is drawn into the picture.
    ASSERT_EQ(Run({"map", sec}), 0) << err_.str();
    EXPECT_EQ(err_.str(), "vexmar-iff: " + sec + ": warning: not drawn: $00000001: x is not a number: \"inf\"\n");
    EXPECT_NE(ReadFileBytes(sec + ".svg").find("not drawn: $00000001: x is not a number"), std::string::npos);
}

TEST_F(MapCommandTest, PngNeedsARasterizerAndUsesIt) {
    const std::string mis = Compile("map_patrol.pas", "map_patrol.mis");
    // With no rasterizer set, a .png output is a failure with status 1, not a usage error, and no
    // file is created.
    EXPECT_EQ(Run({"map", mis, "-o", dir_.Path() + "m.png"}), 1);
    EXPECT_EQ(err_.str(), "vexmar-iff: PNG pictures need the build with the IDE (Qt); write an .svg file instead\n");
    EXPECT_FALSE(FileExists(dir_.Path() + "m.png"));
    // This rasterizer returns text instead of PNG bytes so the test can read back what it was
    // given. The expected "map_patrol.mis 6 side" shows that the title is the input's file name
    // without its directory.
    SetMapRasterizer([](const TScene& scene, const TMapFrame& frame, const std::string& title) {
        return title + " " + std::to_string(scene.Objects.size()) + " " + MapViewName(frame.View);
    });
    // The upper-case ".PNG" shows that the extension is matched without regard to case.
    ASSERT_EQ(Run({"map", mis, "-o", dir_.Path() + "m.PNG", "--view", "side"}), 0) << err_.str();
    EXPECT_EQ(ReadFileBytes(dir_.Path() + "m.PNG"), "map_patrol.mis 6 side");
}

TEST_F(MapCommandTest, UsageErrorsAndUnreadableFiles) {
    struct Case {
        std::vector<std::string> params;
        const char* problem;
    } cases[] = {
        {{"map"}, "no file given"},
        {{"map", "a.mis", "b.mis"}, "one file at a time"},
        {{"map", "a.mis", "--view"}, "--view needs top, side or front"},
        {{"map", "a.mis", "--view=up"}, "unknown view up"},
        {{"map", "a.mis", "-o"}, "-o needs a file name"},
        {{"map", "a.mis", "-o", "a.jpg"}, "the map is written as .svg or .png, not a.jpg"},
        {{"map", "a.mis", "-x"}, "unknown option -x"},
    };
    for (const Case& c : cases) {
        // Each usage error exits with 2 and prints the map command's own two-line usage, not the
        // whole tool's.
        EXPECT_EQ(Run(c.params), 2) << c.problem;
        EXPECT_EQ(err_.str(), std::string("vexmar-iff: ") + c.problem +
                                  "\nusage: vexmar-iff map FILE [-o OUT.svg|OUT.png] [--view top|side|front]\n"
                                  "map     draws the objects of a .mis or .sec file (default: FILE.svg, top view)\n");
    }
    // A missing input exits with 1, the error starts with the program name and the path, and no
    // picture is left behind.
    EXPECT_EQ(Run({"map", dir_.Path() + "missing.mis"}), 1);
    EXPECT_EQ(err_.str().rfind("vexmar-iff: " + dir_.Path() + "missing.mis: ", 0), 0u) << err_.str();
    EXPECT_FALSE(FileExists(dir_.Path() + "missing.mis.svg"));
    // A 16-byte file whose FORM header promises more bytes than follow. Reading it fails, so the
    // run exits with 1 and no .svg is written.
    const std::string broken = dir_.Write("broken.mis", std::string("FORM\0\0\0\x30MISNCHUN", 16));
    EXPECT_EQ(Run({"map", broken}), 1);
    EXPECT_FALSE(FileExists(broken + ".svg"));
}

}  // namespace
}  // namespace vexmar
