/*
 * Drives TServer through Handle and HandleBody with JSON-RPC messages built by the fixture,
 * collecting every outgoing message in sent_. The tests cover protocol errors, the exit code,
 * published diagnostics, the dropping of stale checks, the order in which TCheckSchedule hands out
 * due documents, and the code intelligence answers. Files are written into a test directory so
 * that included units can be read from disk, while open documents override that disk text. A check
 * runs only when a test calls CheckAllDue, or BeginCheck and FinishCheck, so each test starts
 * checks itself before it reads diagnostics.
 */
#include "lsp/Server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/TestDir.h"

namespace vexmar::lsp {
namespace {

class ServerTest : public ::testing::Test {
protected:
    // The sink only appends to sent_; sent_ is declared before server_, so it already exists when
    // the server is constructed.
    ServerTest() : server_([this](const json& m) { sent_.push_back(m); }) {}

    void Send(const json& m) { server_.Handle(m); }
    // Clears sent_ so that only this request's traffic is scanned, then returns the first message
    // carrying the freshly incremented id_, or null when no reply carries it.
    json Request(const std::string& method, json params) {
        sent_.clear();
        Send({{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", std::move(params)}});
        for (const json& m : sent_)
            if (m.contains("id") && m["id"] == id_) return m;
        return nullptr;
    }
    // Asserts that initialize returned a result before sending the initialized notification; the
    // options travel as initializationOptions.
    void Initialize(json options = json::object()) {
        ASSERT_TRUE(Request("initialize", {{"initializationOptions", options}}).contains("result"));
        Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
    }
    std::string Uri(const std::string& name) { return UriOfPath(dir_.Path() + name); }
    void Open(const std::string& name, const std::string& text) {
        Send({{"jsonrpc", "2.0"},
              {"method", "textDocument/didOpen"},
              {"params", {{"textDocument", {{"uri", Uri(name)}, {"languageId", "vexmar"}, {"version", 1}, {"text", text}}}}}});
    }
    // Always sends version 2 and a single ranged content change; the range's characters are in
    // UTF-16 units, as TRange holds them.
    void Change(const std::string& name, const TRange& r, const std::string& text) {
        json range = {{"start", {{"line", r.Start.Line}, {"character", r.Start.Character}}},
                      {"end", {{"line", r.End.Line}, {"character", r.End.Character}}}};
        Send({{"jsonrpc", "2.0"},
              {"method", "textDocument/didChange"},
              {"params", {{"textDocument", {{"uri", Uri(name)}, {"version", 2}}},
                          {"contentChanges", json::array({{{"range", range}, {"text", text}}})}}}});
    }
    // The diagnostics last published for a document; null when none were.
    json Published(const std::string& name) {
        // Keeps the last match in sent_, so a later publication overrides an earlier one; it stays
        // null, not an empty array, when nothing was published, which lets tests tell a cleared
        // list from none sent.
        json last;
        for (const json& m : sent_)
            if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == Uri(name))
                last = m["params"]["diagnostics"];
        return last;
    }
    // The textDocument and position params that hover, definition, completion and the other
    // position requests take.
    json At(const std::string& name, int line, int character) {
        return {{"textDocument", {{"uri", Uri(name)}}}, {"position", {{"line", line}, {"character", character}}}};
    }

    TTestDir dir_;
    std::vector<json> sent_;
    TServer server_;
    int id_ = 0;
};

// A range in the protocol's JSON form, for comparison with published or returned ranges.
json Range(int l1, int c1, int l2, int c2) {
    return {{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}};
}

// Even a valid request gets ServerNotInitialized before initialize; after that, each raw body must
// produce exactly one error reply: truncated JSON, a non-object, an object id, a missing method,
// an unknown method, a position that is not an object, and a second initialize.
TEST_F(ServerTest, MalformedAndUnknownMessagesGetTheProtocolsErrors) {
    sent_.clear();
    Send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "textDocument/hover"}, {"params", json::object()}});
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0]["error"]["code"], ecServerNotInitialized);
    Initialize();
    const struct {
        const char* Body;
        int Code;
    } cases[] = {
        {"{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":", ecParseError},
        {"[1,2]", ecInvalidRequest},
        {"{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"x\"}", ecInvalidRequest},
        {"{\"jsonrpc\":\"2.0\",\"id\":4}", ecInvalidRequest},
        {"{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"no/such\"}", ecMethodNotFound},
        {"{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":\"textDocument/hover\",\"params\":{\"position\":1}}", ecInvalidParams},
        {"{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"initialize\",\"params\":{}}", ecInternalError},
    };
    for (const auto& c : cases) {
        sent_.clear();
        // HandleBody parses the text itself, which is why these bodies are strings and not json
        // values.
        server_.HandleBody(c.Body);
        ASSERT_EQ(sent_.size(), 1u) << c.Body;
        EXPECT_EQ(sent_[0]["error"]["code"], c.Code) << c.Body;
    }
    // A position that is no integer, and a document that is not open.
    Open("m.pas", "mission m;\n");
    EXPECT_EQ(Request("textDocument/hover", {{"textDocument", {{"uri", Uri("m.pas")}}},
                                             {"position", {{"line", 1e300}, {"character", 0}}}})["error"]["code"],
              ecInvalidParams);
    // A document that was never opened is reported as invalid params, not as an unknown method.
    EXPECT_EQ(Request("textDocument/hover", At("other.pas", 0, 0))["error"]["code"], ecInvalidParams);
    sent_.clear();
    server_.HandleBody("{\"jsonrpc\":\"2.0\",\"method\":\"no/such\"}");  // an unknown notification is ignored
    EXPECT_TRUE(sent_.empty());
    // After shutdown, requests get InvalidRequest, yet only the exit notification requests the
    // exit.
    EXPECT_TRUE(Request("shutdown", nullptr)["result"].is_null());
    EXPECT_EQ(Request("textDocument/hover", At("m.pas", 0, 0))["error"]["code"], ecInvalidRequest);
    EXPECT_FALSE(server_.ExitRequested());
    Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    EXPECT_TRUE(server_.ExitRequested());
    EXPECT_EQ(server_.ExitCode(), 0);
}

// A server that was never initialized still honours exit and reports 1.
TEST(TServerExit, WithoutShutdownTheExitCodeIsOne) {
    TServer server([](const json&) {});
    server.HandleBody("{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}");
    EXPECT_TRUE(server.ExitRequested());
    EXPECT_EQ(server.ExitCode(), 1);
}

// Each kind of diagnostic lands on the range of what it concerns.
TEST_F(ServerTest, EveryKindOfDiagnosticHasItsRange) {
    Initialize();
    const struct {
        const char* What;
        std::vector<std::pair<std::string, std::string>> Files;  // the first is opened
        json Range;
        int Severity;
        std::string Message;
    } cases[] = {
        {"scanner", {{"m.pas", "mission m;\nvar a = 99999999999;\n"}}, Range(1, 8, 1, 19), 1, "is not a valid integer value"},
        {"statement after tabs and a wide character",
         {{"m.pas", "mission m;\n// é😀\nfunction Main;\nbegin\n\t\tnothing := 1;\nend;\n"}},
         Range(4, 2, 4, 9), 1, "expected \"<statement>\""},
        {"hint", {{"m.pas", "mission m;\n #BOGUS;\nfunction Main;\nbegin\nend;\n"}}, Range(1, 2, 1, 7), 3,
         "BOGUS is not a valid command"},
        {"included unit: on the include",
         {{"m.pas", "mission m;\n#INCLUDE part;\n"}, {"part.pas", "unit part;\n\n   bogus;\n"}},
         Range(1, 9, 1, 13), 1, "part.pas(3): expected \"<Declaration>\""},
        {"IFF stage: traced back to the line of an iff unit",
         {{"h.pas", "iff \"h.iff\"\n{\n  FORM \"TEST\"\n  {\n    CHUNK \"DATA\"\n    {\n      long  zz\n    }\n  }\n}\n"}},
         Range(6, 12, 6, 14), 1, "zz is not a valid integer value"},
    };
    // Each case writes its files to disk before opening the first one; the didClose at the end
    // keeps one case's open document out of the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const auto& [name, text] : c.Files) dir_.Write(name, text);
        sent_.clear();
        // Opening only makes the document due; CheckAllDue runs the check and publishes the
        // result.
        Open(c.Files.front().first, c.Files.front().second);
        server_.CheckAllDue();
        json d = Published(c.Files.front().first);
        ASSERT_TRUE(d.is_array() && !d.empty()) << d;
        // Ranges count UTF-16 units, for example: the literal after "var a = " starts at 8 and its
        // 11 digits end at 19; the two tabs before "nothing" count one unit each, giving 2..9; the
        // included unit's error lands on "part" after "#INCLUDE ", at 9..13.
        EXPECT_EQ(d[0]["range"], c.Range) << d;
        // Protocol severities: 1 is an error, and 3 is information, as the hint case expects.
        EXPECT_EQ(d[0]["severity"], c.Severity);
        EXPECT_NE(d[0]["message"].get<std::string>().find(c.Message), std::string::npos) << d[0]["message"];
        Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didClose"},
              {"params", {{"textDocument", {{"uri", Uri(c.Files.front().first)}}}}}});
    }
}

TEST_F(ServerTest, AnIncludedUnitThatIsOpenShowsItsErrorWhereItIsAndAFixClearsIt) {
    Initialize();
    const std::string part = "unit part;\n\n   bogus;\n";
    dir_.Write("part.pas", part);
    Open("part.pas", part);
    Open("m.pas", "mission m;\n#INCLUDE part;\nvar x;\nfunction Main;\nbegin\n  x := 1;\nend;\n");
    // Both open documents are checked, so part.pas is checked on its own and also through m.pas's
    // include.
    server_.CheckAllDue();
    json d = Published("part.pas");
    ASSERT_FALSE(d.empty());
    // "bogus" on the third line, after three spaces: characters 3..8.
    EXPECT_EQ(d[0]["range"], Range(2, 3, 2, 8));
    // Its own check and the including one's find the same: each shows once.
    std::set<std::string> seen;
    for (const json& one : d) EXPECT_TRUE(seen.insert(one.dump()).second) << d;
    // The including document also gets diagnostics for the error in the unit it includes.
    EXPECT_FALSE(Published("m.pas").empty());

    // The fix, not saved: the including unit reads the open text.
    Change("part.pas", {{2, 3}, {2, 9}}, "var fine;");
    // Cleared so that Published sees only this round; empty arrays show that the diagnostics were
    // published again as cleared, not just left out.
    sent_.clear();
    server_.CheckAllDue();
    EXPECT_EQ(Published("part.pas"), json::array());
    EXPECT_EQ(Published("m.pas"), json::array());
}

// A change that arrives while a check runs makes that check stale: its
// result is dropped, and the document is checked again with the new text.
TEST_F(ServerTest, AChangeCancelsTheCheckItMakesStale) {
    Initialize();
    Open("m.pas", "mission m;\nvar a = 99999999999;\n");
    // The check starts on the text with the bad literal; the change below raises the generation it
    // started from.
    auto stale = server_.BeginCheck();
    ASSERT_TRUE(stale);
    // Replaces the 11-digit literal at 8..19 with "1".
    Change("m.pas", {{1, 8}, {1, 19}}, "1");
    sent_.clear();
    // A stale result makes FinishCheck return false and publish nothing, so Published stays null.
    EXPECT_FALSE(server_.FinishCheck(std::move(*stale)));
    EXPECT_TRUE(Published("m.pas").is_null());
    // The document stayed due, so a second check starts on the fixed text and publishes its empty
    // list.
    auto fresh = server_.BeginCheck();
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(server_.FinishCheck(std::move(*fresh)));
    EXPECT_EQ(Published("m.pas"), json::array());
    // Once a current check has finished, nothing is due.
    EXPECT_FALSE(server_.BeginCheck());
}

TEST(TCheckSchedule, OnlyTheLatestGenerationIsCurrentAndDueDocumentsComeInOrder) {
    TCheckSchedule s;
    s.Changed("b");
    s.Changed("a");
    s.Changed("b");
    // b comes first although its last change (clock 3) is newer than a's (clock 2), so the wait is
    // counted from when b first became due, at clock 1.
    EXPECT_EQ(s.NextDue().value_or(""), "b");
    // Begin clears b's due flag, so a comes next.
    auto t = s.Begin("b");
    EXPECT_EQ(s.NextDue().value_or(""), "a");
    EXPECT_TRUE(s.IsCurrent(t));
    // A change after Begin makes the ticket stale and makes b due again.
    s.Changed("b");
    EXPECT_FALSE(s.IsCurrent(t));
    s.Forget("a");
    // With a forgotten, b is the only document due.
    EXPECT_EQ(s.NextDue().value_or(""), "b");
    // A document closed and opened again: a check begun before stays stale.
    s.Changed("c");
    auto before = s.Begin("c");
    s.Forget("c");
    // Forget followed by Changed must not restart the generation at the value the old ticket
    // holds.
    s.Changed("c");
    EXPECT_FALSE(s.IsCurrent(before));
}

// The requests answer with the IDE's texts: hover hints, the parameter hint,
// the declaration in an included unit, the symbol list's rows.
TEST_F(ServerTest, CodeIntelligenceOfAMissionWithAnIncludedUnit) {
    Initialize();
    dir_.Write("lib.pas", "unit lib;\r\n\r\nfunction Helper(a, b);\r\nbegin\r\nend;\r\n");
    const std::string main =
        "mission m;\n"
        "#include lib;\n"
        "const LIMIT = 5;\n"
        "var kills;\n"
        "function Main;\n"
        "begin\n"
        "  kills := Helper(LIMIT, 2);\n"
        "end;\n";
    Open("m.pas", main);
    server_.CheckAllDue();
    EXPECT_EQ(Published("m.pas"), json::array());

    // In "  kills := Helper(LIMIT, 2);", LIMIT spans characters 18..23, and 20 falls inside it;
    // the hover text shows the name in lower case.
    json hover = Request("textDocument/hover", At("m.pas", 6, 20))["result"];
    EXPECT_EQ(hover["contents"]["value"], "const limit = 5 - m.pas (3)");
    EXPECT_EQ(hover["range"], Range(6, 18, 6, 23));
    // Character 12 falls in Helper (11..17), which lib.pas declares on its third line.
    EXPECT_EQ(Request("textDocument/hover", At("m.pas", 6, 12))["result"]["contents"]["value"],
              "function Helper - lib.pas (3)");
    EXPECT_TRUE(Request("textDocument/hover", At("m.pas", 5, 2))["result"].is_null());  // "begin"

    json def = Request("textDocument/definition", At("m.pas", 6, 12))["result"];
    EXPECT_EQ(def["uri"], Uri("lib.pas"));
    EXPECT_EQ(def["range"]["start"]["line"], 2);
    // Character 10 is on "lib" in "#include lib;" (9..12), and the definition of an include is the
    // unit's file.
    EXPECT_EQ(Request("textDocument/definition", At("m.pas", 1, 10))["result"]["uri"], Uri("lib.pas"));

    // Character 24 is the space after the comma, so b is active; in "function Helper(a, b)" the
    // label b spans 19..20.
    json sig = Request("textDocument/signatureHelp", At("m.pas", 6, 24))["result"];
    EXPECT_EQ(sig["signatures"][0]["label"], "function Helper(a, b)");
    EXPECT_EQ(sig["activeParameter"], 1);
    EXPECT_EQ(sig["signatures"][0]["parameters"][1]["label"], json::array({19, 20}));

    // Completion inside "kills", at character 4.
    json items = Request("textDocument/completion", At("m.pas", 6, 4))["result"]["items"];
    auto item = [&items](const std::string& label) {
        for (const json& i : items)
            if (i["label"] == label) return i;
        return json();
    };
    EXPECT_EQ(item("Helper")["insertText"], "Helper(${1:a}, ${2:b})");
    EXPECT_EQ(item("LIMIT")["detail"], "const limit = 5 - m.pas (3)");
    EXPECT_FALSE(item("kills").is_null());
    // Keywords and other built-in words are offered alongside the declared names.
    EXPECT_FALSE(item("while").is_null());
    EXPECT_FALSE(item("NAVPOINT").is_null());
    EXPECT_TRUE(item("IFDEF").is_null());  // directives only after "#"
    json symbols = Request("textDocument/documentSymbol", At("m.pas", 0, 0))["result"];
    std::vector<std::string> names;
    for (const json& s : symbols) names.push_back(s["name"]);
    // The expected order is alphabetical ignoring case, not the order of declaration (LIMIT,
    // kills, Main).
    EXPECT_EQ(names, (std::vector<std::string>{"kills", "LIMIT", "Main"}));
    // The selection range covers only the name: LIMIT after "const ", at 6..11.
    EXPECT_EQ(symbols[1]["selectionRange"], Range(2, 6, 2, 11));

    // Character 5 is on "kills" in its declaration; of the two references, the second is the
    // assignment at 6, 2..7.
    json refs = Request("textDocument/references", At("m.pas", 3, 5))["result"];
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[1]["range"], Range(6, 2, 6, 7));
}

// An editor's check builds nothing: a `#FILE` command names a unit that a
// build would compile into an output file beside it.
TEST_F(ServerTest, ACheckWritesNoFile) {
    Initialize();
    dir_.Write("other.pas", "mission other;\nfunction Main;\nbegin\nend;\n");
    // #FILE names other.pas, so after the check the directory must still hold only the file the
    // test wrote.
    Open("m.pas", "mission m;\n#FILE other;\nfunction Main;\nbegin\nend;\n");
    server_.CheckAllDue();
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"other.pas"});
    // Nor may the check create the named file in the system temp directory.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "_vexmar.txt"));
}

}  // namespace
}  // namespace vexmar::lsp
