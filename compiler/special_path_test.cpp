/*
 * Tests the path-constant table through the functions of special_path.h. The fixture points the
 * config directory and the Wine prefix at a fresh test directory. Each test then rebuilds the
 * table and checks its order or how paths expand.
 */
#include "compiler/special_path.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

class PathConstantsTest : public ::testing::Test {
protected:
    // The scoped variables are dropped before InitPathConstants runs; in the other order the table
    // left for later tests would still be built with the test's config and Wine directories.
    void TearDown() override {
        config_.reset();
        wine_.reset();
        InitPathConstants();
    }
    TTestDir dir_;
    std::optional<TScopedEnv> config_{std::in_place, "VEXMAR_CONFIG_DIR", dir_.Path() + "config"};
    std::optional<TScopedEnv> wine_{std::in_place, "WINEPREFIX", dir_.Path() + "wine"};
};

// Flattens the table into "name=directory" strings in table order, so one EXPECT_EQ checks both
// the order and the directories.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& c : PathConstants()) names.push_back(c.Name + "=" + c.Directory);
    return names;
}

TEST_F(PathConstantsTest, TableOrderStoredFirstThenGamesThenCompiler) {
    InitPathConstants();
    std::string compiler = ExcludeTrailingSlash(ProgramDir());
    // Nothing is stored and no game key exists in the empty test directories, so only "compiler"
    // is left.
    EXPECT_EQ(Names(), (std::vector<std::string>{"compiler=" + compiler}));

    TRegistryStore store;
    store.WriteValue(kVexmarKey, "wcp", "C:\\Mine\\");
    store.WriteValue(kVexmarKey, "art", "/data/art/");
    store.WriteValue(kProphecyKey, "Installed To:", "/games/wcp/");
    InitPathConstants();
    // The stored "C:\\Mine\\" comes back as "C:/Mine": backslashes turn into "/" and the trailing
    // separator is dropped.
    EXPECT_EQ(Names(), (std::vector<std::string>{"wcp=C:/Mine", "art=/data/art", "wcp=/games/wcp",
                                                 "compiler=" + compiler}));
    // The stored "wcp" comes first and wins.
    EXPECT_EQ(ExpandPathConstants("$WCP$\\Data"), "C:/Mine/Data");
}

TEST_F(PathConstantsTest, Expansion) {
    InitPathConstants();
    AddPathConstant("out", "/tmp/Out/");
    // Each AddPathConstant goes in front, so "OUT" (/first) now precedes "out". Names match
    // without regard to case, so both "$out$" and "$OUT$" below expand to /first.
    AddPathConstant("OUT", "/first");
    std::string compiler = ExcludeTrailingSlash(ProgramDir());
    struct Case {
        std::string path, expanded;
    } cases[] = {
        {"$Compiler$\\LIB\\", compiler + "/LIB/"},
        {"D:\\Out\\", "D:/Out/"},
        {"$out$/a/$OUT$", "/first/a//first"},
        {"$unknown$/x", "$unknown$/x"},
        {"$", "$"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandPathConstants(c.path), c.expanded) << c.path;
}

}  // namespace
}  // namespace vexmar
