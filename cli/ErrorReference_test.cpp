// The messages page (docs/errors.html) explains every message the programs
// can print. The message texts are read from the sources: every string
// literal among the arguments of a call that reports a message (in the
// compilers any routine whose name holds Error, Fault, Refuse, Hint, Warn or
// Mismatch, and the compiler's level-0 Message; the exceptions thrown by the
// container, decoder and platform code; the decoder's notes; the lines the
// programs print) must stand in the page, so that no message ships without
// its entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace vexmar {
namespace {

const std::string kSource = VEXMAR_SOURCE_DIR "/";

// Text of the page as a reader sees it: tags removed, entities resolved,
// every run of white space one blank.
std::string PageText(const std::string& html) {
    std::string text = std::regex_replace(html, std::regex("<[^>]+>"), "");
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
    for (const auto& [entity, ch] : entities)
        for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; ++at)
            text.replace(at, std::string(entity).size(), ch);
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

std::string WithoutLineComments(const std::string& code) {
    std::string out;
    bool inString = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (inString) {
            if (c == '\\' && i + 1 < code.size()) {
                out += c;
                out += code[++i];
                continue;
            }
            if (c == '"') inString = false;
        } else if (c == '"' && (i == 0 || code[i - 1] != '\'')) {
            inString = true;
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            i = std::min(code.find('\n', i), code.size()) - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// The string literals between `from` and the parenthesis that closes the call
// (or the end of the statement, for a line written to a stream).
std::vector<std::string> LiteralsOfCall(const std::string& code, std::size_t from) {
    std::vector<std::string> literals;
    int depth = 1;
    for (std::size_t i = from; i < code.size() && depth > 0; ++i) {
        const char c = code[i];
        if (c == '"') {
            std::string literal;
            for (++i; i < code.size() && code[i] != '"'; ++i) {
                if (code[i] == '\\' && i + 1 < code.size()) {
                    ++i;
                    if (code[i] == 'n') continue;
                }
                literal += code[i];
            }
            literals.push_back(literal);
        } else if (c == '(' || c == '{') {
            ++depth;
        } else if (c == ')' || c == '}') {
            --depth;
        } else if (c == ';' && depth == 1) {
            break;
        }
    }
    return literals;
}

// A literal worth an entry: its text trimmed of blanks, at least three letters.
bool IsMessageText(const std::string& text) {
    return std::count_if(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c); }) >= 3;
}

std::string Trimmed(const std::string& text) {
    const std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

struct TMessageSource {
    const char* directory;
    const char* call;  // regular expression that ends at the call's opening parenthesis
};

std::vector<std::pair<std::string, std::string>> MessageTexts() {
    const TMessageSource sources[] = {
        {"compiler", "\\b\\w*(Error|Fault|Refuse|Hint|Warn|Mismatch)\\w*\\s*\\(|\\bMessage\\(\\s*0\\s*,"},
        {"iffsource", "\\b\\w*(Error|Fault|Warn)\\w*\\s*\\(|\\bthrow\\s+E\\w*\\s*\\("},
        {"iff", "\\bthrow\\s+E\\w*\\s*\\("},
        {"scanner", "\\b\\w*(Error|Fault)\\w*\\s*\\(|\\bthrow\\s+E\\w*\\s*\\("},
        {"decoder", "\\bthrow\\s+E\\w*\\s*\\(|\\bNote\\w*\\s*\\("},
        {"platform", "\\bthrow\\s+E\\w*\\s*\\("},
        {"compiler", "\\bthrow\\s+E\\w*\\s*\\("},
        {"cli", "\\bLine\\s*\\(|\\b(err|out)\\s*<<"},
    };
    std::vector<std::pair<std::string, std::string>> texts;  // file, text
    for (const TMessageSource& s : sources) {
        const std::regex call(s.call);
        for (const auto& entry : std::filesystem::directory_iterator(kSource + s.directory)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".cpp" || name.ends_with("_test.cpp")) continue;
            const std::string code = WithoutLineComments(ReadFileBytes(entry.path().string()));
            for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
                const std::size_t from = static_cast<std::size_t>(it->position() + it->length());
                for (const std::string& literal : LiteralsOfCall(code, from))
                    if (IsMessageText(literal)) texts.emplace_back(std::string(s.directory) + "/" + name, Trimmed(literal));
            }
        }
    }
    return texts;
}

TEST(ErrorReference, EveryMessageHasAnEntry) {
    const std::string page = PageText(ReadFileBytes(kSource + "docs/errors.html"));
    const auto texts = MessageTexts();
    ASSERT_GT(texts.size(), 100u);
    for (const auto& [file, text] : texts)
        EXPECT_NE(page.find(PageText(text)), std::string::npos) << file << ": \"" << text << "\" has no entry";
}

// The finder itself: literals of a reporting call are found, those of other
// calls are not.
TEST(ErrorReference, FindsTheLiteralsOfReportingCalls) {
    const std::string code = WithoutLineComments(
        "Error(\"first \" + Name(\"x\") + \"(second)\"); // Error(\"comment\")\nFoo(\"other\");");
    EXPECT_EQ(LiteralsOfCall(code, code.find('(') + 1), (std::vector<std::string>{"first ", "x", "(second)"}));
    EXPECT_EQ(code.find("comment"), std::string::npos);
}

}  // namespace
}  // namespace vexmar
