/*
 * Compiles small missions in memory, saves their .mis files in a test directory, and runs
 * `vexmar-iff calls` on them. The tests check the printed table, the naming of calls from a unit
 * and from the file's own name list, the --check reports and exit statuses, and the ending of the
 * walk on cut or damaged input.
 */
#include "cli/IffCalls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "cli/VexmarIff.h"
#include "compiler/TestCompile.h"
#include "compiler/build.h"
#include "iff/crc32.h"
#include "platform/Files.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

class IffCallsTest : public ::testing::Test {
protected:
    // Compiles a mission in memory and saves its .mis file in the test directory.
    std::string Mission(const std::string& name, const std::string& declarations, const std::string& body) {
        TTestCompile t;
        EXPECT_EQ(t.Run("mission " + name + ";\n" + declarations + "\nfunction Main;\nbegin\n" + body + "\nend;\n"), "");
        EXPECT_EQ(t.Finish(), "");
        std::string path;
        // Of all outputs of the linked program, only the .mis stream is saved. The path stays
        // empty when there is none.
        CompileLinkedText(t.C.Link(), nullptr, [&](const std::string& stream, const std::string& output) {
            if (output.ends_with(".mis")) path = dir_.Write(output, stream);
        });
        return path;
    }
    std::string Run(const std::vector<std::string>& params) {
        std::ostringstream out, err;
        status_ = RunVexmarIff(params, out, err);
        err_ = err.str();
        return out.str();
    }
    static std::string Hash(const std::string& name) {
        char text[8];
        // Formats the upper 24 hash bits as six upper-case hex digits, the same form as the
        // table's hash column.
        std::snprintf(text, sizeof text, "%06X", NameHash(name) >> 8);
        return text;
    }

    TTestDir dir_;
    // TMPDIR points into the test directory for the whole test.
    TScopedEnv tmp_{"TMPDIR", dir_.Path()};
    int status_ = -1;
    std::string err_;
};

const char* const kGameFunctions =
    "function Wait(seconds); wcp;\nfunction Spawn(wing, count); wcp;\nfunction Push(a, b, c); wcp;\nfunction Quiet; wcp;\n";

TEST_F(IffCallsTest, ListsEveryCallWithCountFilesAndName) {
    const std::string a = Mission("a", kGameFunctions, "Wait(1); Wait(2); Spawn(1, 2); Push(1, 2, 3);");
    const std::string b = Mission("b", kGameFunctions, "Wait(3); Quiet;");
    const std::string unit = dir_.Write("decl.pas", "unit decl;\nfunction Spawn(w, c); wcp;\n");
    const std::string listed = Run({"calls", a, b, "--names", unit});
    EXPECT_EQ(status_, 0) << err_;
    std::istringstream lines(listed);
    // The header line is stored as well, under the key "hash".
    std::map<std::string, std::string> byHash;  // hash -> the rest of its line, blanks squeezed
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string hash, word, rest;
        words >> hash;
        while (words >> word) rest += (rest.empty() ? "" : " ") + word;
        byHash[hash] = rest;
    }
    // Wait is called twice in a and once in b, each time with 1 argument: 1 argument, 3 calls, no
    // name, both files.
    EXPECT_EQ(byHash[Hash("Wait")], "1 3 ? " + a + " " + b);
    EXPECT_EQ(byHash[Hash("Spawn")], "2 1 Spawn " + a);   // named by the unit
    EXPECT_EQ(byHash[Hash("Push")], "3 1 ? " + a);         // an assembler word is a call too
    EXPECT_EQ(byHash[Hash("Quiet")], "0 1 ? " + b);
    // Five entries means the header and the four distinct calls, and nothing else.
    EXPECT_EQ(byHash.size(), 5u) << listed;                 // the header and four calls
}

// Names of a file's own name list (flags, functions, objects) name any call
// whose hash they share.
TEST_F(IffCallsTest, FileNameListsNameCalls) {
    // The variable Wait appears only in the file's name list, never as a call, yet its name is
    // still recorded under its hash.
    const std::string a = Mission("a", "var Wait;\nfunction Wait2(x); wcp;", "Wait2(Wait);");
    TCallReport report;
    CollectFileCalls(a, report);
    ASSERT_EQ(report.Calls.size(), 1u);
    EXPECT_EQ(report.Calls.begin()->first, (TCallKey{NameHash("Wait2") >> 8, 1}));
    EXPECT_EQ(report.Names.at(NameHash("Wait") >> 8), "Wait");
}

TEST_F(IffCallsTest, CheckReportsWrongCountsAndUncalledDeclarations) {
    const std::string a = Mission("a", kGameFunctions, "Wait(1); Spawn(1, 2);");
    const struct {
        const char* unit;
        int status;
        std::vector<std::string> reports;
    } cases[] = {
        {"unit d;\nfunction Wait(s); wcp;\nfunction Spawn(w, c); wcp;\n", 0, {}},
        {"unit d;\nfunction Wait(s); wcp;\nfunction Spawn(w); wcp;\n", 1,
         {"Spawn: declared with 1 argument, called with 2"}},
        {"unit d;\nfunction wait(s); wcp;\nfunction Spawn(w, c); wcp;\n", 1, {"wait: never called in these files"}},
    };
    for (const auto& c : cases) {
        const std::string unit = dir_.Write("d.pas", c.unit);
        const std::string listed = Run({"calls", a, "--check", unit});
        EXPECT_EQ(status_, c.status) << c.unit << listed;
        for (const std::string& report : c.reports) EXPECT_NE(listed.find("\n" + report + "\n"), std::string::npos) << listed;
        if (c.reports.empty()) {
            // The table itself holds no ": ", so any occurrence would be a report line.
            EXPECT_EQ(listed.find(": "), std::string::npos) << listed;
        }
    }
}

TEST_F(IffCallsTest, DamagedCodeAndBadInputsEndCleanly) {
    const std::string a = Mission("a", kGameFunctions, "Wait(1);");
    const std::string bytes = ReadFileBytes(a);
    // Every cut of the file is read without reading past its end.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        TCallReport report;
        const std::string cut = dir_.Write("cut.mis", bytes.substr(0, n));
        try {
            CollectFileCalls(cut, report);
        } catch (const std::exception&) {
        }
    }
    // A FUNC record whose code length runs past the chunk, and one whose
    // instruction word demands more operands than are left.
    TCallReport report;
    // Marker count 0 and code length 0xFFFF: Take gets only the empty rest, so no call is found.
    CollectFunctionCalls(std::string("\1\0\0\0\0\0\0\0\0\0\0\0\xff\xff\0\0", 16), "x", report);
    // Code length 4 holds word 0x03020140, whose low byte 0x40 demands 16 operands that are not
    // there.
    CollectFunctionCalls(std::string("\1\0\0\0\0\0\0\0\0\0\0\0\4\0\0\0\x40\1\2\3", 20), "x", report);
    EXPECT_TRUE(report.Calls.empty());

    Run({"calls"});
    EXPECT_EQ(status_, 2);
    Run({"calls", a, "--bogus"});
    EXPECT_EQ(status_, 2);
    // A missing file is reported by name with status 1.
    Run({"calls", dir_.Path() + "missing.mis"});
    EXPECT_EQ(status_, 1);
    EXPECT_NE(err_.find("missing.mis"), std::string::npos);
    // A unit that fails to compile gives status 1.
    Run({"calls", a, "--check", dir_.Write("bad.pas", "unit d;\nfunction ;\n")});
    EXPECT_EQ(status_, 1);
}

}  // namespace
}  // namespace vexmar
