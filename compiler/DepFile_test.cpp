#include "compiler/DepFile.h"

#include <gtest/gtest.h>

#include "platform/Paths.h"

namespace vexmar {
namespace {

TEST(DepFile, RuleNamesEachFileOnceEscapedForMake) {
    TBuildFiles files;
    files.AddOutput("out/m.mis");
    files.AddOutput("out/m.iff");
    files.AddInput(CurrentDir() + "m.pas");
    files.AddInput("m.pas");  // the same file, named relative to here
    files.AddInput("/lib/my unit#1$.pas");
    EXPECT_EQ(MakeDepRule(files), "out/m.mis out/m.iff: \\\n m.pas \\\n /lib/my\\ unit\\#1$$.pas\n");
}

}  // namespace
}  // namespace vexmar
