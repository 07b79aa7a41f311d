#include "intel/LanguageWords.h"

#include <gtest/gtest.h>

#include <set>

#include "compiler/TestCompile.h"

namespace vexmar {
namespace {

// Completion must offer only words the compiler knows after "#": an unknown
// command would only be a hint, so a stale list goes unnoticed otherwise.
TEST(TLanguageWords, EveryDirectiveIsKnownToTheCompiler) {
    for (const TLanguageWord& w : LanguageWords()) {
        if (w.Kind != TWordKind::Directive) continue;
        TTestCompile t(false);
        t.Run("unit u;\n#" + w.Text + " x;\n");
        for (const std::string& m : t.Messages)
            EXPECT_EQ(m.find("is not a valid command"), std::string::npos) << w.Text << ": " << m;
    }
}

TEST(TLanguageWords, EachWordOnceAndEveryKindPresent) {
    std::set<std::pair<std::string, int>> seen;
    std::set<int> kinds;
    for (const TLanguageWord& w : LanguageWords()) {
        EXPECT_TRUE(seen.insert({w.Text, static_cast<int>(w.Kind)}).second) << w.Text;
        kinds.insert(static_cast<int>(w.Kind));
    }
    EXPECT_EQ(kinds.size(), 4u);
}

}  // namespace
}  // namespace vexmar
