/*
 * Checks both key schemes' shortcut tables against the expected keys, and that no key is used
 * twice within one scheme. It also checks that the scheme survives a write and read of the
 * settings file, with unknown text reading as Designed.
 */
#include "ide/KeySchemes.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/IniFile.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

// Keys the result by action, so the comparison ignores order; a repeated action would keep only
// its last keys.
std::map<std::string, std::string> Keys(TKeyScheme scheme) {
    std::map<std::string, std::string> out;
    for (const TSchemeKey& k : SchemeKeys(scheme)) out[k.Action] = k.Keys;
    return out;
}

TEST(KeySchemes, DesignedKeepsEveryDesignedShortcutAndCommonUsesTodaysKeys) {
    using M = std::map<std::string, std::string>;
    EXPECT_EQ(Keys(TKeyScheme::Designed),
              (M{{"MenuFileOpen", ""}, {"MenuFileSave", ""}, {"MenuFileSaveAll", ""}, {"MenuEditFind", "Ctrl+F"},
                 {"MenuEditFindSymbolBrowser", "Ctrl+S"}, {"MenuEditFindObjectList", "Ctrl+O"}}));
    EXPECT_EQ(Keys(TKeyScheme::Common),
              (M{{"MenuFileOpen", "Ctrl+O"}, {"MenuFileSave", "Ctrl+S"}, {"MenuFileSaveAll", "Ctrl+Shift+S"},
                 {"MenuEditFind", "Ctrl+F"}, {"MenuEditFindSymbolBrowser", "Ctrl+Shift+O"},
                 {"MenuEditFindObjectList", ""}}));
    // Within one scheme each non-empty key may occur once: a second use makes its count 2 and the
    // message names the key. Empty keys are skipped because several items have none.
    for (TKeyScheme s : {TKeyScheme::Designed, TKeyScheme::Common}) {
        std::map<std::string, int> uses;
        for (const TSchemeKey& k : SchemeKeys(s)) {
            if (!k.Keys.empty()) {
                EXPECT_EQ(++uses[k.Keys], 1) << k.Keys << " twice";
            }
        }
    }
}

TEST(KeySchemes, StoredInTheSettingsFile) {
    TTestDir dir;
    TIniFile ini(dir.Path() + "vexmar.ini");
    // A fresh settings file has no keyscheme entry, so the empty default parses as Designed.
    EXPECT_EQ(ReadKeyScheme(ini), TKeyScheme::Designed);
    WriteKeyScheme(ini, TKeyScheme::Common);
    // Pins the stored spelling, lowercase "common", rather than only the round trip.
    EXPECT_EQ(ini.ReadString("editor", "keyscheme", ""), "common");
    EXPECT_EQ(ReadKeyScheme(ini), TKeyScheme::Common);
    for (const char* v : {"designed", "", "other"}) EXPECT_EQ(ParseKeyScheme(v), TKeyScheme::Designed) << v;
    EXPECT_EQ(ParseKeyScheme("Common"), TKeyScheme::Common);
}

}  // namespace
}  // namespace vexmar
