/*
 * Checks the registry store and the game-directory lookup against a configuration directory and a
 * Wine prefix made in a scratch directory, so each test starts with neither present.
 */
#include "platform/Registry.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/TestDir.h"

namespace vexmar {
namespace {

// Points the configuration directory and the Wine prefix at scratch directories.
class RegistryTest : public ::testing::Test {
protected:
    // Declared first, so the directory exists before the variables point into it, and it is
    // removed only after they are restored.
    TTestDir dir_;
    TScopedEnv config_{"VEXMAR_CONFIG_DIR", dir_.Path() + "config"};
    TScopedEnv wine_{"WINEPREFIX", dir_.Path() + "wine"};
};

TEST_F(RegistryTest, StoreKeepsWrittenOrder) {
    TRegistryStore store;
    EXPECT_FALSE(store.KeyExists("Software\\vexmar"));
    store.WriteValue("Software\\vexmar", "wcp", "/games/wcp");
    store.WriteValue("Software\\vexmar", "art", "/art");
    // Writing a name again replaces its value where it stands: the read below, through a new
    // store, still expects "wcp" first.
    store.WriteValue("Software\\vexmar", "wcp", "/games/wcp2");
    EXPECT_EQ(TRegistryStore().ReadValues("Software\\vexmar"),
              (TRegistryStore::TValues{{"wcp", "/games/wcp2"}, {"art", "/art"}}));
    // The name matches in any letter case, so the second delete finds nothing left.
    EXPECT_TRUE(store.DeleteValue("Software\\vexmar", "WCP"));
    EXPECT_FALSE(store.DeleteValue("Software\\vexmar", "wcp"));
    EXPECT_EQ(store.ReadValues("Software\\vexmar"), (TRegistryStore::TValues{{"art", "/art"}}));
}

TEST_F(RegistryTest, GameDirectoryFromStoreThenWine) {
    const std::string key = "Software\\Origin Systems\\Wing Commander Prophecy";
    EXPECT_FALSE(GameInstallDir(key));  // no store entry, no prefix
    std::filesystem::create_directories(dir_.Path() + "drive_c/Games/WCP");
    std::filesystem::create_directories(dir_.Path() + "wine/dosdevices");
    // The drive lies outside the prefix and is reached only through the c: link; the expected path
    // is canonical, so the lookup must resolve that link.
    std::filesystem::create_directory_symlink(dir_.Path() + "drive_c", dir_.Path() + "wine/dosdevices/c:");
    dir_.Write("wine/system.reg",
               "WINE REGISTRY Version 2\n\n"
               "[Software\\\\Wow6432Node\\\\Origin Systems\\\\Wing Commander Prophecy] 1700000000\n"
               "#time=1d\n\"Installed To:\"=\"C:\\\\Games\\\\WCP\\\\\"\n\n");
    std::string drive = std::filesystem::canonical(dir_.Path() + "drive_c").string();
    EXPECT_EQ(GameInstallDir(key).value_or(""), drive + "/Games/WCP/");
    EXPECT_FALSE(GameInstallDir("Software\\Origin Systems\\Wing Commander Secret Ops"));
    // A store entry then wins over the Wine registry.
    TRegistryStore().WriteValue(key, "Installed To:", "/stored/wcp");
    EXPECT_EQ(GameInstallDir(key).value_or(""), "/stored/wcp");
}

}  // namespace
}  // namespace vexmar
