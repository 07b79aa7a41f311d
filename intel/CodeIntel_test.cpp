/*
 * Checks the code intelligence against a real compile. The fixture writes a mission that includes
 * a unit and a string file into a temporary directory and scans it. Each test then compares one
 * feature's output with the kinds, files and line numbers that mission is known to declare. Two
 * tests build small symbol tables by hand to reach kinds and orderings the mission lacks. One test
 * times a scan of a generated large source.
 */
#include "intel/CodeIntel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "iff/IffStrings.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

// A mission that includes a unit and a string file, with one symbol of
// every kind that the hints and the symbol list tell apart.
struct TScanFixture : ::testing::Test {
    TTestDir dir;
    std::string main;
    TSymbolScan scan;

    void SetUp() override {
        // The unit uses CR LF endings while m.pas uses LF only, so both line-ending paths of the
        // hint reader are exercised.
        dir.Write("Lib.pas",
                  "unit lib;\r\n"
                  "\r\n"
                  "function Helper(a, b);\r\n"
                  "begin\r\n"
                  "end;\r\n");
        TIffStringList strings;
        strings.Add("Hello");
        strings.Add("World");
        strings.SaveToFile(dir.Path() + "lang.eng");
        main = dir.Write("m.pas",
                         "mission m;\n"
                         "#include lib;\n"
                         "#strings lang;\n"
                         "const\n"
                         "  LIMIT = 5;\n"
                         "var\n"
                         "  kills;\n"
                         "function Wait(secs,\n"
                         "  mode); wcp;\n"
                         "function NoArgs; wcp;\n"
                         "objective GoalReached\n"
                         "  hidden: 0; type: 1; text: 100; status: 0; counter: 0;\n"
                         "end;\n"
                         "object Nav1(NAVPOINT)\n"
                         "  x: 1; y: 0; z: 0;\n"
                         "end;\n"
                         "function Main;\n"
                         "var\n"
                         "  steps;\n"
                         "const\n"
                         "  INNER = 2;\n"
                         "begin\n"
                         "  steps := LIMIT;\n"
                         "end;\n");
        scan = ScanSymbols(ReadText(main), main);
        ASSERT_TRUE(scan.Symbols) << "the fixture must compile";
    }
    static std::string ReadText(const std::string& f);
};

// Reads raw bytes so the scan sees the file exactly as written, carriage returns included.
std::string TScanFixture::ReadText(const std::string& f) {
    FILE* h = std::fopen(f.c_str(), "rb");
    std::string s;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, h)) > 0;) s.append(buf, n);
    std::fclose(h);
    return s;
}

TEST_F(TScanFixture, HoverTextsNameKindFileAndLine) {
    struct {
        const char* word;
        const char* text;
    } cases[] = {
        {"limit", "const limit = 5 - m.pas (5)"},
        {"Kills", "var kills - m.pas (7)"},
        {"wait", "function Wait - m.pas (8)"},
        {"HELPER", "function Helper - Lib.pas (3)"},
        {"goalreached", "objective 0 - m.pas (11)"},  // an objective's text is its number,
        {"nav1", "object Nav1 - m.pas (14)"},
        {"lang", "strings lang - m.pas (3)"},
    };
    for (const auto& c : cases) {
        THoverHint h = HoverHint(scan.Symbols.get(), c.word);
        EXPECT_EQ(h.Text, c.text) << c.word;
        EXPECT_TRUE(h.TooltipsOn) << c.word;
    }
    THoverHint none = HoverHint(scan.Symbols.get(), "nothing");
    EXPECT_EQ(none.Text, "[no symbol]");
    EXPECT_FALSE(none.TooltipsOn);
    // A null snapshot gives the same no-symbol text as an unknown word.
    EXPECT_EQ(HoverHint(nullptr, "limit").Text, "[no symbol]");

    // A hand-built table reaches the default branch with a kind the hint switch does not name.
    TSymbolTable odd;
    odd.Add({"TMP", skStackTemporary, 0, 0, 1, "t"});
    EXPECT_EQ(HoverHint(&odd, "tmp").Text, "TMP\r[unknown symbol type]");
}

TEST_F(TScanFixture, SearchPathAndIffTexts) {
    // The scan's returned search path must contain the directory the unit lives in.
    EXPECT_NE(std::find(scan.SearchPath.begin(), scan.SearchPath.end(), dir.Path()), scan.SearchPath.end());
    TSymbolScan iff = ScanSymbols("IFF \"x.iff\" {}", main);
    EXPECT_FALSE(iff.Scanned);
    EXPECT_FALSE(iff.Symbols);
    // Declaring a twice fails the compile. The text counts as scanned, but it has no symbols and
    // an empty search path.
    TSymbolScan broken = ScanSymbols("mission m; var a a;", main);
    EXPECT_TRUE(broken.Scanned);
    EXPECT_FALSE(broken.Symbols);
    EXPECT_TRUE(broken.SearchPath.empty());
}

TEST_F(TScanFixture, DeclarationInAnIncludedFileOpensItAtItsLine) {
    const TSymbol* s = SymbolAt(scan.Symbols.get(), "helper");
    ASSERT_NE(s, nullptr);
    TDeclarationTarget t = DeclarationTarget(*s);
    EXPECT_EQ(t.FileName, dir.Path() + "Lib.pas");
    EXPECT_EQ(t.Line, 3);
    EXPECT_EQ(t.TopLine, 1);

    struct {
        int line, top;
    } scroll[] = {{1, 1}, {5, 1}, {6, 1}, {7, 2}, {120, 115}};
    for (const auto& c : scroll) {
        TSymbol x;
        x.Line = c.line;
        EXPECT_EQ(DeclarationTarget(x).TopLine, c.top) << c.line;
        EXPECT_EQ(DeclarationTarget(x).Line, c.line);
    }
}

TEST_F(TScanFixture, ParameterHintIsTheDeclaringLineWithoutItsLastSeparator) {
    struct {
        const char* word;
        const char* hint;
    } cases[] = {
        {"helper", "function Helper(a, b)"},  // ";" dropped, in the included file
        {"wait", "function Wait(secs"},       // "," dropped
    };
    for (const auto& c : cases) EXPECT_EQ(ParamHintText(*SymbolAt(scan.Symbols.get(), c.word)), c.hint) << c.word;
    // A copy whose line lies past the end of Lib.pas, so the reader reaches the end without
    // finding it.
    TSymbol beyond = *SymbolAt(scan.Symbols.get(), "helper");
    beyond.Line = 99;
    EXPECT_EQ(ParamHintText(beyond), "");

    struct {
        const char* line;
        const char* hint;
    } lines[] = {{"  function F(a, b);  ", "function F(a, b)"}, {"\tx,", "x"}, {"a;;", "a;"}, {" ; ", ""}, {"", ""}};
    for (const auto& c : lines) EXPECT_EQ(ParamHintFromLine(c.line), c.hint) << c.line;
}

TEST_F(TScanFixture, CompletionInsertsTheOneMatchAndOtherwiseOpensTheList) {
    struct {
        const char* word;
        bool insert;
        const char* text;
        bool paren;
        const char* search;
    } cases[] = {
        {"elpe", true, "Helper", true, ""},    // middle of the name, any case
        {"NOARG", true, "NoArgs", false, ""},  // no parameters: no "("
        {"zzz", false, "", false, "zzz"},      // no match
        {"a", false, "", false, "a"},          // many matches
    };
    for (const auto& c : cases) {
        TCompletion r = CompleteWord(scan.Symbols.get(), c.word);
        EXPECT_EQ(r.Insert, c.insert) << c.word;
        EXPECT_EQ(r.Text, c.text) << c.word;
        EXPECT_EQ(r.OpenParen, c.paren) << c.word;
        EXPECT_EQ(r.SearchText, c.search) << c.word;
    }
    // With a null table, completion falls through to the list and passes on the trimmed word.
    TCompletion none = CompleteWord(nullptr, " x ");
    EXPECT_FALSE(none.Insert);
    EXPECT_EQ(none.SearchText, "x");
}

// Joins four fields so that each row compares as a single string.
std::vector<std::string> Captions(const std::vector<TProcListRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.Caption + "|" + r.Type + "|" + r.File + "|" + r.Line);
    return out;
}

TEST_F(TScanFixture, SymbolListFiltersSortsAndCaptions) {
    using V = std::vector<std::string>;
    struct {
        std::uint8_t filter;
        const char* search;
        bool hideWcp;
        V rows;
    } cases[] = {
        {kFilterConsts, "", false, {"LIMIT|Constant|m.pas|5"}},
        {kFilterVars, "", false, {"kills|Variable|m.pas|7"}},
        {kFilterObjects, "", false, {"goalreached|Objective|m.pas|11", "Nav1|Object|m.pas|14"}},
        {kFilterFunctions, "", false,
         {"Helper|Function|Lib.pas|3", "Main|Function|m.pas|17", "NoArgs|Function|m.pas|10",
          "Wait|Function|m.pas|8"}},
        {kFilterFunctions, "", true, {"Helper|Function|Lib.pas|3", "Main|Function|m.pas|17"}},
        {kFilterAll, "ai", false, {"Main|Function|m.pas|17", "Wait|Function|m.pas|8"}},
        {kFilterAll, "IMI", false, {"LIMIT|Constant|m.pas|5"}},
        {kFilterConsts | kFilterVars, "step", false, {}},  // local variables never appear
    };
    // Functions sort by caption without regard to case, and hiding WCP removes Wait and NoArgs.
    // The search "IMI" matches inside the key LIMIT.
    for (const auto& c : cases)
        EXPECT_EQ(Captions(ProcListRows(*scan.Symbols, c.filter, c.search, c.hideWcp)), c.rows)
            << int(c.filter) << " " << c.search;

    std::vector<TProcListRow> all = ProcListRows(*scan.Symbols, kFilterAll, "", false);
    ASSERT_FALSE(all.empty());
    for (const auto& r : all) {
        const TSymbol& s = scan.Symbols->RefAt(r.SymbolIndex);
        // Functions use image 1, objects and objectives use 2, and constants and variables use 0.
        // Each row's SymbolIndex must lead back to the record it was built from.
        EXPECT_EQ(r.ImageIndex, r.Type == "Function" ? 1 : (r.Type == "Object" || r.Type == "Objective") ? 2 : 0);
        EXPECT_EQ(r.Line, std::to_string(s.Line));
    }
}

// "Alpha" and "alpha" tie once upper-cased, so stable sorting keeps their table order. ALPHA2
// follows them as the longer string. PARAM and LOCALV have no category and stay out.
TEST(TSymbolListSort, IgnoresCaseAndKeepsTableOrderAmongEquals) {
    TSymbolTable t;
    const char* texts[] = {"beta", "Alpha", "ALPHA2", "alpha"};
    for (int i = 0; i < 4; ++i) t.Add({"V" + std::to_string(i), skGlobalVariable, 0, 0, i + 1, texts[i]});
    t.Add({"LOCALC", skLocalConstant, 0, 0, 9, "7"});  // listed as a constant, by its key
    t.Add({"PARAM", skParameter, 0, 0, 9, "Param"});
    t.Add({"LOCALV", skLocalVariable, 0, 0, 9, "LocalV"});
    std::vector<std::string> got;
    for (const auto& r : ProcListRows(t, kFilterAll, "", false)) got.push_back(r.Caption + ":" + r.Type);
    EXPECT_EQ(got, (std::vector<std::string>{"Alpha:Variable", "alpha:Variable", "ALPHA2:Variable", "beta:Variable",
                                             "LOCALC:Constant"}));
}

// A constant inserts its key and an objective its lower-cased key. Other kinds insert their
// declared text, and only Helper has parameters.
TEST_F(TScanFixture, InsertTexts) {
    struct {
        const char* word;
        const char* text;
        bool params;
    } cases[] = {{"limit", "LIMIT", false}, {"goalreached", "goalreached", false}, {"nav1", "Nav1", false},
                 {"helper", "Helper", true},  {"noargs", "NoArgs", false},          {"kills", "kills", false}};
    for (const auto& c : cases) {
        const TSymbol* s = SymbolAt(scan.Symbols.get(), c.word);
        ASSERT_NE(s, nullptr) << c.word;
        EXPECT_EQ(InsertTextOf(*s), c.text) << c.word;
        EXPECT_EQ(TakesParameters(*s), c.params) << c.word;
    }
}

TEST(TBackgroundScan, ALargeSourceScansQuickly) {
    TTestDir dir;
    std::string text = "mission big;\r\n";
    // Each pass adds ten lines, giving 20,000 lines. It declares v, C and F, so at least 6,000
    // symbols are expected.
    for (int i = 0; i < 2000; ++i) {
        std::string n = std::to_string(i);
        text += "var v" + n + ";\r\nconst C" + n + " = " + n + ";\r\nfunction F" + n + "(a);\r\nvar\r\n  x;\r\n" +
                "begin\r\n  x := a + C" + n + ";\r\n  // a comment\r\n  v" + n + " := x;\r\nend;\r\n";
    }
    std::string f = dir.Write("big.pas", text);
    auto start = std::chrono::steady_clock::now();
    TSymbolScan scan = ScanSymbols(text, f);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(scan.Symbols);
    EXPECT_GE(scan.Symbols->Count(), 6000);
#if !defined(__SANITIZE_ADDRESS__)
    // The time limit is skipped under the address sanitizer, whose instrumentation slows the scan.
    // The void cast keeps ms used either way.
    EXPECT_LT(ms, 100) << "20,000 lines";
#endif
    (void)ms;
}

}  // namespace
}  // namespace vexmar
