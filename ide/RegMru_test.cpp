/*
 * Checks the recent-file list against its two stated rules, adding and reading values, and then a
 * round trip through the configuration store.
 */
#include "ide/RegMru.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Registry.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

std::vector<std::string> Names(const TRegMru& mru) {
    std::vector<std::string> out;
    for (const auto& e : mru.Items()) out.push_back(e.FileName);
    return out;
}

// Sixteen files fill a list at its default maximum.
TRegMru Full() {
    TRegMru mru;
    for (int i = 0; i < 16; ++i) mru.Add("/src/f" + std::to_string(i) + ".pas");
    return mru;
}

TEST(RegMru, AddKeepsPlaceAppendsAndReplacesTheLast) {
    TRegMru mru = Full();
    mru.Add("/src/f3.pas");   // already listed: unchanged
    // "F3" differs only in case, so it is a new entry. The full list drops f15 to make room, and
    // F3 lands at index 15.
    mru.Add("/src/F3.pas");   // names compare exactly: a new entry
    auto names = Names(mru);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[3], "/src/f3.pas");
    EXPECT_EQ(names[14], "/src/f14.pas");
    EXPECT_EQ(names[15], "/src/F3.pas");
    mru.Add("/src/new.pas");
    // The next new name again takes the last slot, replacing F3, while f14 stays at 14.
    EXPECT_EQ(Names(mru)[14], "/src/f14.pas");
    EXPECT_EQ(Names(mru)[15], "/src/new.pas");
}

TEST(RegMru, ReadsStoredValues) {
    struct {
        const char* what;
        TRegMru::TValues values;
        std::vector<std::string> names;
        std::vector<int> tags;
    } cases[] = {
        {"no count", {{"H0", "/a.pas"}}, {}, {}},
        {"count zero", {{"Count", "0"}, {"H0", "/a.pas"}}, {}, {}},
        {"names and tags in stored order",
         {{"default", "x"}, {"H1", "/b.pas|7"}, {"COUNT", "2"}, {"maxfiles", "16"}, {"H0", "/a.pas"}},
         {"/b.pas", "/a.pas"}, {7, 0}},
        {"duplicates skipped", {{"Count", "3"}, {"H0", "/a"}, {"H1", "/a|3"}, {"H2", "/c"}}, {"/a", "/c"}, {0, 0}},
        {"bar without number is part of the name", {{"Count", "1"}, {"H0", "/x|y.pas"}}, {"/x|y.pas"}, {0}},
        {"text after the last bar", {{"Count", "1"}, {"H0", "/x|y|-2"}}, {"/x|y"}, {-2}},
    };
    for (const auto& c : cases) {
        TRegMru mru;
        mru.ReadValues(c.values);
        EXPECT_EQ(Names(mru), c.names) << c.what;
        std::vector<int> tags;
        for (const auto& e : mru.Items()) tags.push_back(e.Tag);
        EXPECT_EQ(tags, c.tags) << c.what;
    }
}

// The name added before reading stays first. Reading then fills the remaining 15 slots with /s0
// through /s14 and drops /s15, /s16 and the duplicate /cmd.pas.
TEST(RegMru, ReadingKeepsOpenedSourcesFirstAndStopsAtTheMaximum) {
    TRegMru mru;
    mru.Add("/cmd.pas");
    TRegMru::TValues values{{"Count", "17"}};
    for (int i = 0; i < 17; ++i) values.emplace_back("H" + std::to_string(i), "/s" + std::to_string(i));
    values.emplace_back("H17", "/cmd.pas");
    mru.ReadValues(values);
    auto names = Names(mru);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names.front(), "/cmd.pas");
    EXPECT_EQ(names.back(), "/s14");
}

TEST(RegMru, WritesDefaultCountMaxFilesAndEntriesThroughTheStore) {
    TTestDir dir;
    // VEXMAR_CONFIG_DIR is pointed at a temporary directory for the inner block. Afterwards it is
    // restored or unset, so later tests see the environment as it was.
    const char* old = std::getenv("VEXMAR_CONFIG_DIR");
    std::string saved = old ? old : "";
    ::setenv("VEXMAR_CONFIG_DIR", dir.Path().c_str(), 1);
    {
        TRegistryStore store;
        // The stored values seed a DEFAULT that must be kept, along with H9 and Other, which the
        // save must drop.
        store.WriteValues(kMruKey, {{"Default", "keep"}, {"H9", "stale"}, {"Other", "x"}});
        TRegMru mru;
        mru.Add("/a.pas");
        mru.Add("/b.pas", 5);
        mru.Save(store);
        TRegMru::TValues expected{{"Default", "keep"}, {"Count", "2"}, {"MaxFiles", "16"},
                                  {"H0", "/a.pas"}, {"H1", "/b.pas|5"}};
        EXPECT_EQ(store.ReadValues(kMruKey), expected);
        // Loading back checks the other direction: "/b.pas|5" parses back to the name and tag 5.
        TRegMru back;
        back.Load(store);
        EXPECT_EQ(Names(back), (std::vector<std::string>{"/a.pas", "/b.pas"}));
        EXPECT_EQ(back.Items()[1].Tag, 5);
    }
    if (old) ::setenv("VEXMAR_CONFIG_DIR", saved.c_str(), 1);
    else ::unsetenv("VEXMAR_CONFIG_DIR");
}

}  // namespace
}  // namespace vexmar
