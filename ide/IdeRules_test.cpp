/*
 * Checks the IDE texts, the conversion of file-dialog filters, the choice of output path and IFF
 * signature detection against fixed expected values.
 */
#include "ide/IdeRules.h"

#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

TEST(IdeRules, Texts) {
    EXPECT_EQ(AboutText("1/2/25 3:04 PM"),
              "Console Version 3.0d\n\rCompiler: 1.0 V24i\n\r\n\rBuilt on: 1/2/25 3:04 PM");
    EXPECT_EQ(UntitledName(0), "Untitled0.pas");
    EXPECT_EQ(IffViewCaption(3, 14), "Iff [3:14]");
    EXPECT_EQ(TopicCaption("begin"), "Topic: \"begin\"");
    EXPECT_EQ(SavePromptText("/a/b.pas"), "Save changes to /a/b.pas?");
    EXPECT_EQ(HelpAddress("file:///p/docs/", TopicPage("while")), "file:///p/docs/help/while.html");
    EXPECT_EQ(BuildReportLine("/o/m.mis", 2048), "******* /o/m.mis (2,048 bytes) *******");
    for (const char* web : {"http://x", "HTTPS://x"}) EXPECT_TRUE(IsWebAddress(web)) << web;
    for (const char* local : {"file:///x", "/usr/share", "httpx://"}) EXPECT_FALSE(IsWebAddress(local)) << local;
}

TEST(IdeRules, FileDialogFilters) {
    EXPECT_EQ(QtFileFilter("Pascal File (*.pas)|*.pas|Text File (*.txt)|*.txt"),
              "Pascal File (*.pas);;Text File (*.txt)");
    // Shows the blanks after ';' trimmed and "*.*" turned into "*".
    EXPECT_EQ(QtFileFilter("Interchange File Format (*.iff; *.mis; *.srs; *.sec; *.eng)|"
                           "*.iff;*.mis;*.srs;*.sec;*.eng|All Files (*.*)|*.*"),
              "Interchange File Format (*.iff *.mis *.srs *.sec *.eng);;All Files (*)");
}

TEST(IdeRules, BuildOutputPath) {
    struct {
        const char* name;
        const char* source;
        std::string path;
    } cases[] = {
        {"m.mis", "/src/a/m.pas", "/src/a/m.mis"},
        {"/out/m.mis", "/src/m.pas", "/out/m.mis"},
        {"out\\m.mis", "/src/m.pas", "out/m.mis"},
        {"m.mis", "Untitled3.pas", CurrentDir() + "m.mis"},
    };
    // The third case has its backslash turned into '/' and stays relative because it already names
    // a directory; the fourth has a source with no directory and falls back to CurrentDir().
    for (const auto& c : cases) EXPECT_EQ(BuildOutputPath(c.name, c.source), c.path) << c.name;
}

TEST(IdeRules, IffSignature) {
    TTestDir dir;
    struct {
        std::string bytes;
        bool iff;
    } cases[] = {{std::string("FORM\0\0\0\4MISN", 12), true}, {"FORM", true}, {"FOR", false},
                 {"form1234", false}, {"", false}};
    // The first case holds NUL bytes, so it is built with an explicit length of 12; "FOR" and ""
    // are too short to match.
    for (const auto& c : cases) EXPECT_EQ(HasIffSignature(dir.Write("f", c.bytes)), c.iff) << c.bytes;
    try {
        // A missing file must throw; reaching ADD_FAILURE means it did not.
        HasIffSignature(dir.Path() + "missing.pas");
        ADD_FAILURE();
    } catch (const EPlatform& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + dir.Path() + "missing.pas\". No such file or directory");
    }
}

}  // namespace
}  // namespace vexmar
