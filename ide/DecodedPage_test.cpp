/*
 * Checks when a decoded page shows the " (not exact)" title and when Build Iff asks before
 * writing, and the exact text of the question, the not-written line and the warning lines.
 */
#include "ide/DecodedPage.h"

#include <gtest/gtest.h>

#include "platform/TestDir.h"

namespace vexmar {
namespace {

TEST(DecodedPage, MarkAndPromptUntilThePageIsSaved) {
    TTestDir dir;
    const std::string file = dir.Write("m.mis", "FORM");
    const std::string other = dir.Write("o.mis", "FORM");
    struct Case {
        const char* name;
        TDecodedPage page;
        bool hasFile;
        std::string output;
        const char* title;
        bool ask;
    };
    // The "./m.mis" case must match through SameFile rather than by string. The "gone" file is
    // never written, so equivalent fails and the normalized paths decide; the page is still
    // NotExact, so its title keeps the mark.
    const Case cases[] = {
        {"inexact, unsaved, over its file", TDecodedPage(file, false), false, file, "m.mis.pas (not exact)", true},
        {"the same file spelled otherwise", TDecodedPage(file, false), false, dir.Path() + "./m.mis",
         "m.mis.pas (not exact)", true},
        {"another file", TDecodedPage(file, false), false, other, "m.mis.pas (not exact)", false},
        {"saved as a file of its own", TDecodedPage(file, false), true, file, "m.mis.pas", false},
        {"decoded exactly", TDecodedPage(file, true), false, file, "m.mis.pas", false},
        {"a page that was not decoded", TDecodedPage(), false, file, "m.mis.pas", false},
        {"a decoded file that is gone", TDecodedPage(dir.Path() + "gone.mis", false), false, dir.Path() + "gone.mis",
         "m.mis.pas (not exact)", true},
    };
    // The title and the question are checked with the same hasFile, because both follow NotExact;
    // with hasFile true neither applies.
    for (const Case& c : cases) {
        EXPECT_EQ(c.page.TabTitle("m.mis.pas", c.hasFile), c.title) << c.name;
        EXPECT_EQ(c.page.AskBeforeWriting(c.output, c.hasFile), c.ask) << c.name;
    }
    EXPECT_EQ(TDecodedPage("/g/m.mis", false).OverwriteQuestion(),
              "The text was not decoded exactly from /g/m.mis: building it gives other bytes than the file has. "
              "Write over /g/m.mis?");
    EXPECT_EQ(TDecodedPage::NotWrittenLine("/g/m.mis"), "******* /g/m.mis not written *******");
}

TEST(DecodedPage, WarningLinesOfTheOutputWindow) {
    TCheckedDecode decoded;
    // A default TCheckedDecode has no notes and an empty warning, so it gives no lines at all.
    EXPECT_TRUE(DecodeWarningLines("/g/m.mis", decoded).empty());
    decoded.Notes = {"bytes after the last element at offset 2C"};
    decoded.Warning = "the text does not rebuild the same bytes: the first difference is at offset 2C";
    EXPECT_EQ(DecodeWarningLines("/g/m.mis", decoded),
              (std::vector<std::string>{
                  "/g/m.mis: warning: the text does not rebuild the same bytes: bytes after the last element at offset 2C",
                  "/g/m.mis: warning: the text does not rebuild the same bytes: the first difference is at offset 2C"}));
}

}  // namespace
}  // namespace vexmar
