/*
 * Checks the anchor lookup against a small page and the real docs, and checks that -f opens the
 * address through an xdg-open found on PATH. It also checks that -f reports failure with status 1
 * when no viewer is found.
 */
#include "cli/DocLink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/Vexmarcc.h"
#include "compiler/special_path.h"
#include "platform/Files.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

// The trailing slash is needed because FunctionDocAddress appends "func.html" directly to the
// directory.
const std::string kDocs = VEXMAR_SOURCE_DIR "/docs/";

TEST(DocLink, AddressNamesOnlyAnchorsThatExist) {
    TTestDir dir;
    dir.Write("docs/func.html", "<h2 id=\"check\">x</h2><a id=\"SetTimer\" href=\"#\">SetTimer</a>");
    const std::string page = "file://" + dir.Path() + "docs/func.html";
    const std::pair<const char*, std::string> cases[] = {
        {"SetTimer", page + "#SetTimer"}, {"settimer", page + "#SetTimer"}, {"CHECK", page + "#check"},
        {"Missing", page},                {"", page},                       {"id=", page},
    };
    for (const auto& [name, address] : cases) EXPECT_EQ(FunctionDocAddress(dir.Path() + "docs/", name), address) << name;
    // A docs directory without func.html still yields the page address, with no anchor.
    EXPECT_EQ(FunctionDocAddress(dir.Path() + "nowhere/", "SetTimer"), "file://" + dir.Path() + "nowhere/func.html");
}

// Every documented word and every game function that a shipped unit declares
// has its anchor on the page that -f opens.
TEST(DocLink, EveryWordAndShippedGameFunctionHasAnAnchor) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kDocs + "help"))
        names.push_back(entry.path().stem().string());
    // Matches "function NAME ...; wcp;" in any letter case; group 1 is the name.
    const std::regex wcp("function\\s+(\\w+)[^;]*;\\s*wcp\\s*;", std::regex::icase);
    for (const auto& entry : std::filesystem::directory_iterator(VEXMAR_SOURCE_DIR "/lib")) {
        const std::string unit = ReadFileBytes(entry.path().string());
        for (auto it = std::sregex_iterator(unit.begin(), unit.end(), wcp); it != std::sregex_iterator(); ++it)
            names.push_back((*it)[1].str());
    }
    // A floor on the count keeps a failed directory scan from passing with nothing checked.
    ASSERT_GT(names.size(), 150u);
    for (const std::string& name : names) {
        const std::string address = FunctionDocAddress(kDocs, name);
        EXPECT_NE(address.find('#'), std::string::npos) << name;
    }
}

// -f opens the address with the desktop's viewer; without one the compiler
// says so, without the viewer's own complaints, and ends with status 1.
TEST(DocLink, OptionFEndsWithOneWhenNoViewerStarts) {
    TTestDir dir;
    const std::string viewer = dir.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" > \"${0%/*}/opened\"\necho noise >&2\n");
    ::chmod(viewer.c_str(), 0755);
    const struct {
        std::string path;
        int status;
        bool opened;
    } cases[] = {
        {dir.Path() + "bin", esDone, true},
        {dir.Path() + "empty", esFailed, false},
    };
    for (const auto& c : cases) {
        // Removing the marker first keeps one case's "opened" file from passing the next case.
        std::filesystem::remove(dir.Path() + "bin/opened");
        TScopedEnv path("PATH", c.path);
        std::ostringstream out;
        EXPECT_EQ(RunVexmarcc({"-fSetTimer"}, out), c.status) << c.path;
        EXPECT_EQ(std::filesystem::exists(dir.Path() + "bin/opened"), c.opened);
        EXPECT_EQ(out.str().find("noise"), std::string::npos);
        if (!c.opened) {
            // The message must start the output, hence rfind at position 0.
            EXPECT_EQ(out.str().rfind("couldn't open the documentation: no viewer could be started for file://", 0), 0u)
                << out.str();
        }
    }
    // Path constants are set up again once the changed PATH has gone out of scope.
    InitPathConstants();
}

}  // namespace
}  // namespace vexmar
