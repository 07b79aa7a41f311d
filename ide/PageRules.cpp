/*
 * Holds the editor page rules that need no window. File names are joined and normalized through
 * std::filesystem, and the margin width is computed from the digit count. A typed text is mapped
 * to a parameter-hint action. Block words are matched by tokenizing every line with the
 * highlighter and then counting nesting depth forwards or backwards from the word under the caret.
 */
#include "ide/PageRules.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "ide/VexmarHighlighter.h"
#include "platform/Paths.h"

namespace vexmar {

// Empty input returns empty without being joined to the directory. A relative name is appended to
// the normalized directory. lexically_normal then folds "." and ".." purely by text, without
// touching the disk.
std::string FullFileName(std::string_view name, std::string_view currentDir) {
    std::string normal = NormalizeSeparators(name);
    if (normal.empty()) return normal;
    std::filesystem::path p(normal);
    if (!p.is_absolute()) p = std::filesystem::path(NormalizeSeparators(currentDir)) / p;
    return p.lexically_normal().string();
}

int LineNumberDigits(int lineCount) {
    int digits = 1;
    // A count of zero or below is treated as 1. For 49971 the loop runs 49971→4997→499→49→4,
    // adding four digits to the initial one, which gives 5.
    for (int n = std::max(lineCount, 1); n >= 10; n /= 10) ++digits;
    return digits;
}

int LineNumberMarginWidth(int lineCount, int digitWidth) {
    // One spare digit is added to the digits. With 8-pixel digits, 999 lines gives (3+1)*8 = 32,
    // while 9 lines gives 16 and is raised to the floor of 30.
    return std::max(30, (LineNumberDigits(lineCount) + 1) * digitWidth);
}

THintKey HintKeyFor(std::string_view typed) {
    // The whole typed text must equal the character, so "((" or an empty text gives None.
    if (typed == "(") return THintKey::Open;
    if (typed == ")" || typed == ";") return THintKey::Close;
    return THintKey::None;
}

namespace {

// REPEAT and UNTIL get their own roles, so they pair only with each other and never with END.
enum class TBlockRole { Opens, Closes, Repeat, Until };

struct TBlockWord {
    TWordRange Range;
    TBlockRole Role;
};

std::optional<TBlockRole> RoleOf(std::string_view word) {
    // Words are compared in upper case, so any letter case matches, and any other word yields
    // nullopt.
    std::string upper = UpperCase(word);
    static constexpr std::string_view kOpeners[] = {"BEGIN", "CASE", "RECORD", "TRY", "ASM", "OBJECT", "OBJECTIVE"};
    if (std::find(std::begin(kOpeners), std::end(kOpeners), upper) != std::end(kOpeners)) return TBlockRole::Opens;
    if (upper == "END") return TBlockRole::Closes;
    if (upper == "REPEAT") return TBlockRole::Repeat;
    if (upper == "UNTIL") return TBlockRole::Until;
    return std::nullopt;
}

// The block words of the text in order, as the highlighter splits its lines.
std::vector<TBlockWord> BlockWords(std::string_view text) {
    std::vector<TBlockWord> out;
    std::size_t lineStart = 0;
    // The loop uses "<=" so that the text after the last newline, even an empty one, is scanned.
    // Setting lineStart to end + 1 then steps past the text size and ends the loop.
    while (lineStart <= text.size()) {
        std::size_t end = text.find('\n', lineStart);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(lineStart, end - lineStart);
        TDelphiHighlighter h;
        h.SetLine(line);
        while (!h.GetEol()) {
            THighlightToken t = h.Next();
            // A zero-length token would never advance the highlighter, so scanning of the line
            // stops there.
            if (t.Length <= 0) break;
            // Only reserved words and identifiers are kept, which is why words the highlighter
            // classes as comments or strings never become block words.
            if (t.Class != THighlightClass::ReservedWord && t.Class != THighlightClass::Identifier) continue;
            // Token offsets are relative to the line, so lineStart is added to store a byte offset
            // into the whole text.
            std::string_view word = line.substr(static_cast<std::size_t>(t.Start), static_cast<std::size_t>(t.Length));
            if (std::optional<TBlockRole> role = RoleOf(word))
                out.push_back({{lineStart + static_cast<std::size_t>(t.Start), word.size()}, *role});
        }
        lineStart = end + 1;
    }
    return out;
}

// In repeat mode only REPEAT opens and only UNTIL closes. Otherwise only the BEGIN-like openers
// and END count, so the two families nest independently.
bool Opens(TBlockRole r, bool repeatPair) { return repeatPair ? r == TBlockRole::Repeat : r == TBlockRole::Opens; }
bool Closes(TBlockRole r, bool repeatPair) { return repeatPair ? r == TBlockRole::Until : r == TBlockRole::Closes; }

}  // namespace

bool IsBlockWord(std::string_view word) { return RoleOf(word).has_value(); }

std::optional<TBlockPair> MatchBlockWord(std::string_view text, std::size_t caret) {
    std::vector<TBlockWord> words = BlockWords(text);
    auto at = std::find_if(words.begin(), words.end(), [caret](const TBlockWord& w) {
        // The caret touches a word from its first byte up to one past its last byte, so carets 0
        // through 5 all hit "begin" at 0. When two words meet at the caret, the earlier word wins.
        return caret >= w.Range.Start && caret <= w.Range.Start + w.Range.Length;
    });
    if (at == words.end()) return std::nullopt;
    const bool repeatPair = at->Role == TBlockRole::Repeat || at->Role == TBlockRole::Until;
    int depth = 0;
    if (Opens(at->Role, repeatPair)) {
        // The forward scan starts at the word itself, so depth becomes 1 first. The closer that
        // brings it back to 0 is the partner.
        for (auto it = at; it != words.end(); ++it) {
            if (Opens(it->Role, repeatPair)) ++depth;
            else if (Closes(it->Role, repeatPair) && --depth == 0) return TBlockPair{at->Range, it->Range};
        }
        return std::nullopt;
    }
    // make_reverse_iterator(at + 1) dereferences to the word itself. For the "end" at 49 in the
    // test text, the scan sees that end (depth 1) and then the "begin" at 18 (depth 0), which is
    // the partner.
    for (auto it = std::make_reverse_iterator(at + 1); it != words.rend(); ++it) {
        if (Closes(it->Role, repeatPair)) ++depth;
        else if (Opens(it->Role, repeatPair) && --depth == 0) return TBlockPair{at->Range, it->Range};
    }
    return std::nullopt;
}

}  // namespace vexmar
