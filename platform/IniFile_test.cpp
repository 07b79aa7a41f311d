/*
 * Tests the ini parser and writer in memory, then through a save and reload in a temporary
 * directory.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

TEST(IniFile, KeepsFileOrderAndComparesWithoutCase) {
    // An empty path never resolves, so nothing is loaded and Parse alone supplies the contents.
    TIniFile ini("");
    // Mixes CRLF, lone CR and LF endings, a comment, a line without "=" and a repeated key, so
    // that each branch of Parse runs.
    ini.Parse("[zeta]\r\nb=2\r\na=1\n\n[Alpha]\nz=x=y\r; comment\nbad line\nz=dup\n");
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"zeta", "Alpha"}));
    EXPECT_EQ(ini.ReadSection("ZETA"), (TIniFile::TEntries{{"b", "2"}, {"a", "1"}}));
    EXPECT_EQ(ini.ReadString("alpha", "Z", "-"), "x=y");  // first definition wins
    EXPECT_EQ(ini.ReadInteger("zeta", "b", 0), 2);
    EXPECT_EQ(ini.ReadInteger("alpha", "z", 7), 7);  // not a number
    EXPECT_EQ(ini.ReadString("none", "x", "def"), "def");
    ini.WriteString("zeta", "c", "3");
    // "B" updates the existing "b" in place and keeps its spelling, as the expected section below
    // shows.
    ini.WriteString("Zeta", "B", "two");
    ini.DeleteKey("zeta", "a");
    EXPECT_EQ(ini.ReadSection("zeta"), (TIniFile::TEntries{{"b", "two"}, {"c", "3"}}));
    ini.EraseSection("ALPHA");
    EXPECT_FALSE(ini.SectionExists("alpha"));
}

TEST(IniFile, SavesAndReloads) {
    TTestDir dir;
    // The subdirectories do not exist yet, so UpdateFile must create them.
    std::string path = dir.Path() + "sub/dir/vexmar.ini";
    {
        TIniFile ini(path);
        ini.WriteBool("general", "autosave", true);
        ini.WriteString("autoloadext", "b.so", "1");
        ini.WriteString("autoloadext", "a.so", "1");
        ini.UpdateFile();
    }
    TIniFile again(path);
    EXPECT_TRUE(again.ReadBool("general", "autosave", false));
    // Keys come back in write order, not sorted.
    EXPECT_EQ(again.ReadSection("autoloadext"), (TIniFile::TEntries{{"b.so", "1"}, {"a.so", "1"}}));
}

}  // namespace
}  // namespace vexmar
