/*
 * Checks the window-free rules with fixed examples: HTML escaping of a help word, both branches of
 * the compile status, which output lines yield a source place, and the centred 70 % rectangle.
 */
#include "ide/UiRules.h"

#include <gtest/gtest.h>

namespace vexmar {
namespace {

TEST(UiRules, MissingHelpPageNamesTheWordAndLinksTheIndex) {
    std::string page = MissingHelpPage("foo<b>", "file:///p/docs/index.html");
    EXPECT_NE(page.find("There is no help page for \"foo&lt;b&gt;\"."), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"file:///p/docs/index.html\">"), std::string::npos) << page;
}

// Covers rounding to two decimals and that an error line of 0 drops "at line".
TEST(UiRules, CompileStatus) {
    EXPECT_EQ(CompileStatusText("demo.pas", true, 0.0412, 0), "demo.pas compiled: no errors, 0.04 s");
    EXPECT_EQ(CompileStatusText("demo.pas", true, 1.5, 0), "demo.pas compiled: no errors, 1.50 s");
    EXPECT_EQ(CompileStatusText("demo.pas", false, 0.1, 12), "demo.pas: compile failed at line 12");
    EXPECT_EQ(CompileStatusText("demo.pas", false, 0.1, 0), "demo.pas: compile failed");
}

TEST(UiRules, MessagePlaces) {
    struct {
        const char* line;
        const char* unit;
        int number;  // 0: no place
    } cases[] = {
        {"[demo, 12] ERROR: unknown identifier x", "demo", 12},
        {"[my unit, 3] HINT: variable a is never used", "my unit", 3},
        {"[a, b, 7] text", "a, b", 7},
        {"[demo, 0] ERROR: x", "", 0},
        {"[demo, x] ERROR: x", "", 0},
        {"[demo,12] ERROR: x", "", 0},
        {"  raised in Compile (call stack: ...)", "", 0},
        {"******* /o/m.mis (2,048 bytes) *******", "", 0},
        {"", "", 0},
    };
    // ASSERT stops at the first wrong presence, so the field checks never read an empty optional;
    // "[demo,12]" fails for want of ", ".
    for (const auto& c : cases) {
        auto place = MessagePlace(c.line);
        ASSERT_EQ(place.has_value(), c.number != 0) << c.line;
        if (!place) continue;
        EXPECT_EQ(place->Unit, c.unit) << c.line;
        EXPECT_EQ(place->Line, c.number) << c.line;
    }
}

TEST(UiRules, FirstWindowIsCentredAtSeventyPercent) {
    // The second case shows the screen origin is added: (1000-700)/2+100 = 250 and (800-560)/2+20
    // = 140.
    EXPECT_EQ(FirstWindowRect({0, 0, 1600, 1000}), (TWindowRect{240, 150, 1120, 700}));
    EXPECT_EQ(FirstWindowRect({100, 20, 1000, 800}), (TWindowRect{250, 140, 700, 560}));
}

}  // namespace
}  // namespace vexmar
