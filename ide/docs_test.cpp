// The shipped documentation: every link resolves (anchors included), every
// word of the language and of the editor's highlighter has a help page that
// the index lists, and the tables agree with the compiler's tables.
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "compiler/TestCompile.h"
#include "compiler/properties.h"
#include "editor/SyntaxEdit.h"
#include "ide/VexmarHighlighter.h"
#include "ide/WidgetTesting.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "scanner/Scanner.h"

namespace vexmar {
namespace {

namespace fs = std::filesystem;

// VEXMAR_SOURCE_DIR is a string literal, joined to "/docs/" by literal concatenation.
const std::string kDocs = VEXMAR_SOURCE_DIR "/docs/";

// Scanner keywords, statement and operator words, directives, commands and
// the items of object and objective declarations.
const char* const kLanguageWords[] = {
    // scanner keywords
    "and", "or", "unit", "include", "var", "const", "function", "wcp", "object", "forward", "objective", "mission",
    "sector", "series", "external", "static", "iff", "project", "property", "begin", "end",
    // statements, operators, implicit names
    "if", "then", "else", "while", "until", "do", "for", "to", "inc", "dec", "break", "not", "xor", "aint", "mod",
    "result", "enum",
    // declarations of objects and objectives
    "as", "obj", "x", "y", "z", "hidden", "type", "text", "status", "counter", "wing",
    // conditional directives
    "define", "undef", "ifdef", "ifndef", "endif", "ver122"};

// Commands as written after '#'; HelpPage lower-cases them for the page name.
const char* const kCommands[] = {"ADDTOSEARCHPATH", "SETOUTPUTPATH", "NAME", "SECTOR", "BACKGROUND",
                                 "INCLUDE", "STRINGS", "ADDPATHCONSTANT", "SETKILLBOARD", "SETROOMS",
                                 "GFPROC", "MAINPROC", "FILE", "HINT", "ERROR"};

// Pages are named by the lower-case word, so "BEGIN" and "begin" share help/begin.html.
std::string HelpPage(std::string_view word) { return kDocs + "help/" + LowerCase(word) + ".html"; }

std::vector<std::string> Pages() {
    std::vector<std::string> out;
    // Recursive, so the pages under help/ are included.
    for (const auto& e : fs::recursive_directory_iterator(kDocs))
        if (e.is_regular_file() && e.path().extension() == ".html") out.push_back(e.path().string());
    return out;
}

// Collects capture group 1 of each match; every regex passed in here has its wanted text in that
// group.
std::vector<std::string> Matches(const std::string& text, const std::regex& re) {
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
}

std::set<std::string> Anchors(const std::string& page) {
    // Both id and name attributes count as anchor targets.
    static const std::regex id(R"re(\b(?:id|name)="([^"]*)")re");
    std::vector<std::string> ids = Matches(ReadFileBytes(page), id);
    return {ids.begin(), ids.end()};
}

// The cells of each table row, tags removed, by the row's first cell.
std::map<std::string, std::vector<std::string>> Rows(const std::string& page) {
    // The non-greedy [\s\S]*? keeps each match within one row or cell across line breaks; only
    // plain <tr>, <td> and <th> tags without attributes match.
    static const std::regex row(R"re(<tr>([\s\S]*?)</tr>)re"), cell(R"re(<t[dh]>([\s\S]*?)</t[dh]>)re"),
        tag(R"re(<[^>]*>)re");
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string& r : Matches(ReadFileBytes(page), row)) {
        std::vector<std::string> cells;
        for (const std::string& c : Matches(r, cell)) cells.push_back(std::regex_replace(c, tag, ""));
        // A later row with the same first cell replaces the earlier one; rows without matching
        // cells are dropped.
        if (!cells.empty()) out[cells.front()] = cells;
    }
    return out;
}

TEST(Docs, EveryLinkAndAnchorResolves) {
    static const std::regex link(R"re(\b(?:href|src)="([^"]*)")re");
    std::vector<std::string> pages = Pages();
    // Without this, a wrong docs path with no pages would pass every check.
    ASSERT_GT(pages.size(), 100u);
    for (const std::string& page : pages) {
        for (const std::string& target : Matches(ReadFileBytes(page), link)) {
            // External web links are not checked.
            if (target.rfind("http:", 0) == 0 || target.rfind("https:", 0) == 0) continue;
            std::size_t hash = target.find('#');
            // substr(0, npos) keeps the whole target when there is no '#'; an empty file part
            // means an anchor in the same page.
            std::string file = target.substr(0, hash);
            // Exactly as written: a web server is case-sensitive too.
            std::string resolved =
                file.empty() ? page : (fs::path(page).parent_path() / file).lexically_normal().string();
            ASSERT_TRUE(fs::is_regular_file(resolved)) << page << ": " << target;
            if (hash != std::string::npos) {
                // The anchor is looked up in the linked file, not in the page holding the link.
                EXPECT_TRUE(Anchors(resolved).count(target.substr(hash + 1))) << page << ": " << target;
            }
        }
    }
}

TEST(Docs, EveryWordHasAHelpPageThatTheIndexLists) {
    // Words come from the language list, the commands, the highlighter's reserved words, the
    // object types and the properties.
    std::vector<std::string> words(std::begin(kLanguageWords), std::end(kLanguageWords));
    words.insert(words.end(), std::begin(kCommands), std::end(kCommands));
    for (std::string_view w : TDelphiHighlighter::ReservedWords()) words.emplace_back(w);
    for (const TObjectType& t : ObjectTypes()) words.emplace_back(t.Keyword);
    for (const TProperty& p : Properties()) words.emplace_back(p.Keyword);

    static const std::regex helpLink(R"re(href="help/([^"#]*)\.html")re");
    std::vector<std::string> listed = Matches(ReadFileBytes(kDocs + "index.html"), helpLink);
    std::set<std::string> indexed(listed.begin(), listed.end());
    for (const std::string& w : words) {
        ASSERT_TRUE(fs::is_regular_file(HelpPage(w))) << w;
        // Each page needs an h1 heading, in any letter case.
        EXPECT_NE(LowerCase(ReadFileBytes(HelpPage(w))).find("<h1>"), std::string::npos) << w;
        // Index keys are file stems, which are lower case, hence the lower-cased word.
        EXPECT_TRUE(indexed.count(LowerCase(w))) << w << " is not in the index";
    }
    // Conversely every file in help/ must be listed, so no page lacks an index entry.
    for (const auto& e : fs::directory_iterator(kDocs + "help"))
        EXPECT_TRUE(indexed.count(e.path().stem().string())) << e.path() << " is not in the index";
}

TEST(Docs, TheLanguageWordsCoverEveryScannerKeywordAndCommand) {
    std::set<int> kinds;
    for (const char* w : kLanguageWords) {
        TScanner s;
        s.SetText(w);
        s.NextToken();
        // Each word is scanned alone; identifiers are skipped, so kinds holds just the keyword
        // kinds found among the words.
        if (s.TokenKind() != tkIdentifier) kinds.insert(s.TokenKind());
    }
    std::set<int> keywordKinds = {tkBegin, tkEnd};
    // The expected kinds are tkBegin, tkEnd and every kind from tkAnd to tkProperty; the set
    // comparison fails for a missing as well as an extra kind.
    for (int k = tkAnd; k <= tkProperty; ++k) keywordKinds.insert(k);
    EXPECT_EQ(kinds, keywordKinds);

    // A documented command is one the compiler knows; the check itself tells an unknown one.
    auto unknown = [](const std::string& word) {
        TTestCompile t(false);
        // A unit holding only the command with a dummy argument; the compiler's message names the
        // command in upper case.
        t.Run("unit u;\r\n#" + word + " \"__none__\";");
        for (const std::string& m : t.Messages)
            if (m.find(UpperCase(word) + " is not a valid command") != std::string::npos) return true;
        return false;
    };
    // The negative case shows the message check can report an unknown command at all.
    EXPECT_TRUE(unknown("NOSUCHCOMMAND"));
    for (const char* c : kCommands) EXPECT_FALSE(unknown(c)) << c;
}

TEST(Docs, ObjectAndPropertyTablesAgreeWithTheCompiler) {
    auto objects = Rows(kDocs + "objects.html");
    for (const TObjectType& t : ObjectTypes()) {
        std::vector<std::string> expected = {std::string(t.Keyword), std::to_string(t.Number),
                                             t.FixedText.empty() ? "the OBJ model" : std::string(t.FixedText)};
        // operator[] yields an empty row for a missing keyword, so the comparison fails instead of
        // crashing.
        EXPECT_EQ(objects[std::string(t.Keyword)], expected);
    }
    auto props = Rows(kDocs + "props.html");
    for (const TProperty& p : Properties()) {
        const std::vector<std::string>& row = props[std::string(p.Keyword)];
        // Guards the indexing below; a missing keyword gives an empty row and stops here.
        ASSERT_GE(row.size(), 4u) << p.Keyword;
        EXPECT_EQ(row[1], ChunkIdText(p.Id)) << p.Keyword;
        EXPECT_EQ(row[2], p.Comment) << p.Keyword;
    }
}

using TDocsInIde = TIdeTest;

// F1 shows the page of the word at the caret, however the word is written.
TEST_F(TDocsInIde, TopicShowsTheWordsPageInAnyLetterCase) {
    // Pointed at the source tree, where the expected pages lie.
    services.ProgramDir = VEXMAR_SOURCE_DIR "/";
    Start();
    struct {
        const char* word;
        const char* page;
    } cases[] = {{"BEGIN", "/docs/help/begin.html"}, {"While", "/docs/help/while.html"},
                 {"Event_4", "/docs/help/event_4.html"}};
    for (const auto& c : cases) {
        TfrmEdit* ed = main->ActiveEditor();
        ed->SetText(c.word);
        // The caret on the word's first letter.
        ed->Memo->SetCaret(1, 1);
        Trigger("MenuHelpTopic");
        // The page path is lower case whatever the word's case: "Event_4" leads to event_4.html.
        EXPECT_EQ(main->Help->Browser->source().toLocalFile().toStdString(), VEXMAR_SOURCE_DIR + std::string(c.page));
        // The shown text must contain the word, in any letter case.
        EXPECT_NE(LowerCase(main->Help->Browser->toPlainText().toStdString()).find(LowerCase(c.word)),
                  std::string::npos) << c.word;
    }
}

}  // namespace
}  // namespace vexmar
