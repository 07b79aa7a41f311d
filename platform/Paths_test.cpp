/*
 * Tests the name helpers on sample paths, the case-insensitive lookup on a temporary tree, and
 * that ProgramDir does not depend on the current directory.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/TestDir.h"

namespace vexmar {
namespace {

TEST(Paths, NameParts) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
        const char* changed;  // extension replaced by ".mis"
    } cases[] = {
        {"a/b/m.pas", "a/b/", "m.pas", ".pas", "a/b/m.mis"},
        {"a\\b\\m.pas", "a\\b\\", "m.pas", ".pas", "a\\b\\m.mis"},
        {"dir.x/name", "dir.x/", "name", "", "dir.x/name.mis"},
        {"m", "", "m", "", "m.mis"},
        {"/m.tar.gz", "/", "m.tar.gz", ".gz", "/m.tar.mis"},
    };
    // Each case checks all four name functions on one path, and SCOPED_TRACE names that path in
    // any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFilePath(c.path), c.dir);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
        EXPECT_EQ(ChangeFileExt(c.path, ".mis"), c.changed);
    }
    EXPECT_EQ(NormalizeSeparators("$compiler$\\lib\\"), "$compiler$/lib/");
    EXPECT_EQ(IncludeTrailingSlash("x"), "x/");
    EXPECT_EQ(IncludeTrailingSlash("x\\"), "x\\");
    EXPECT_EQ(ExcludeTrailingSlash("x/"), "x");
    EXPECT_EQ(ExcludeTrailingSlash("/"), "/");
    EXPECT_TRUE(SameText("MiSSion", "mission"));
    EXPECT_FALSE(SameText("mission", "missions"));
}

TEST(Paths, CaseInsensitiveFallbackLookup) {
    TTestDir dir;
    dir.Write("Lib/Units/Base.pas", "x");
    dir.Write("Lib/Units/base.PAS", "y");  // both match "BASE.pas": byte order picks "Base.pas"
    std::string root = dir.Path();
    struct Case {
        std::string asked;
        std::string found;  // "" = missing
    } cases[] = {
        {root + "Lib/Units/Base.pas", root + "Lib/Units/Base.pas"},
        {root + "LIB\\units\\BASE.pas", root + "Lib/Units/Base.pas"},
        {root + "lib/units/base.pas", root + "Lib/Units/Base.pas"},
        {root + "lib/units/", root + "Lib/Units/"},
        {root + "lib/other/base.pas", ""},
        {"", ""},
    };
    // The backslash case shows that separators are normalized before lookup. The trailing-slash
    // case shows that the slash survives resolution.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        auto found = ResolveExisting(c.asked);
        EXPECT_EQ(found.value_or(""), c.found);
    }
    EXPECT_TRUE(FileExists(root + "LIB/UNITS/BASE.PAS"));
    // The directory resolves, yet it is not a file.
    EXPECT_FALSE(FileExists(root + "LIB/UNITS"));
    EXPECT_TRUE(DirectoryExists(root + "lib\\units"));
    EXPECT_FALSE(DirectoryExists(root + "lib/units/base.pas"));
}

TEST(Paths, ProgramDirEndsInSlash) {
    std::string dir = ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(DirectoryExists(dir));
    // The directory of the running program, wherever the process stands.
    EXPECT_EQ(dir, std::filesystem::canonical(VEXMAR_BINARY_DIR).string() + "/");
    // Moving to another directory must leave ProgramDir unchanged, since it reads the executable
    // link and not the working directory.
    TTestDir elsewhere;
    const std::string here = CurrentDir();
    ASSERT_EQ(::chdir(elsewhere.Path().c_str()), 0);
    const std::string fromElsewhere = ProgramDir();
    // The saved directory is restored before comparing, so later tests run where they started.
    ASSERT_EQ(::chdir(here.c_str()), 0);
    EXPECT_EQ(fromElsewhere, dir);
}

}  // namespace
}  // namespace vexmar
