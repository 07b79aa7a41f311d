/*
 * Splits one line of source text into classed tokens for the editor's colouring. SetLine resets
 * the position and the parenthesis count; each Next then lets Scan pick a class from the token's
 * first byte and advance pos_ past it, and the token's length is the distance moved. Tokenize
 * repeats Next until the line end. At yields a zero byte past the end, so lookahead needs no
 * bounds checks. Reserved words are matched in any letter case by binary search in an upper-case
 * table.
 */
#include "ide/VexmarHighlighter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vexmar {
namespace {

// Upper case, sorted, for a binary search.
constexpr std::array<std::string_view, 98> kReservedWords = {
    "ABSOLUTE", "ABSTRACT", "AND", "ARRAY", "ASM", "ASSEMBLER", "AUTOMATED", "BEGIN",
    "CASE", "CDECL", "CLASS", "CONST", "CONSTRUCTOR", "DEFAULT", "DESTRUCTOR", "DISPID",
    "DISPINTERFACE", "DIV", "DO", "DOWNTO", "DYNAMIC", "ELSE", "END", "EXCEPT", "EXPORT",
    "EXPORTS", "EXTERNAL", "FAR", "FILE", "FINALIZATION", "FINALLY", "FOR", "FORWARD",
    "FUNCTION", "GOTO", "IF", "IMPLEMENTATION", "IMPLEMENTS", "IN", "INDEX", "INHERITED",
    "INITIALIZATION", "INLINE", "INTERFACE", "IS", "LABEL", "LIBRARY", "MESSAGE", "MOD",
    "NEAR", "NIL", "NODEFAULT", "NOT", "OBJECT", "OF", "OR", "OUT", "OVERLOAD", "OVERRIDE",
    "PACKED", "PASCAL", "PRIVATE", "PROCEDURE", "PROGRAM", "PROPERTY", "PROTECTED", "PUBLIC",
    "PUBLISHED", "RAISE", "READ", "READONLY", "RECORD", "REGISTER", "REINTRODUCE", "REPEAT",
    "RESOURCESTRING", "SAFECALL", "SET", "SHL", "SHR", "STDCALL", "STORED", "STRING",
    "STRINGRESOURCE", "THEN", "THREADVAR", "TO", "TRY", "UNIT", "UNTIL", "USES", "VAR",
    "VIRTUAL", "WHILE", "WITH", "WRITE", "WRITEONLY", "XOR",
};

// ASCII letters only: bytes 128..255 fall through to Unknown.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsHexChar(unsigned char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Line ends are excluded so that each CR and LF becomes a token of its own; the zero byte is
// excluded too and ends up Unknown.
bool IsSpaceChar(unsigned char c) { return c >= 1 && c <= 32 && c != '\n' && c != '\r'; }

// '/' and '(' are handled before this table; quote, braces and bar are absent and so become
// Unknown.
constexpr const char* kOneCharSymbols = ")*+,-.:;<=>@[]!&?\\^`~";
// Tried only after the first character matched kOneCharSymbols; each pair starts with such a
// character.
constexpr std::array<std::string_view, 7> kTwoCharSymbols = {"<=", "<>", ">=", ":=", "..", ".)", "@@"};

}  // namespace

bool TDelphiHighlighter::IsReservedWord(std::string_view word) {
    // The longest reserved words ("INITIALIZATION", "RESOURCESTRING", "STRINGRESOURCE") have 14
    // letters, so a longer word cannot match and never writes past the buffer.
    if (word.size() > 14) return false;
    char upper[15];
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    return std::binary_search(kReservedWords.begin(), kReservedWords.end(),
                              std::string_view(upper, word.size()));
}

// The views point into the static table, so they stay valid for the program's lifetime.
std::vector<std::string_view> TDelphiHighlighter::ReservedWords() {
    return {kReservedWords.begin(), kReservedWords.end()};
}

std::string_view TDelphiHighlighter::AttributeName(THighlightClass tokenClass) {
    switch (tokenClass) {
        case THighlightClass::Comment: return "comment";
        case THighlightClass::Identifier: return "identifier";
        case THighlightClass::ReservedWord: return "reserved word";
        case THighlightClass::Number: return "number";
        case THighlightClass::Space: return "space";
        // Capitalised unlike the other names; the tests expect exactly "String".
        case THighlightClass::String: return "String";
        case THighlightClass::Symbol: return "symbol";
        case THighlightClass::Assembler: return "assembler";
        case THighlightClass::Unknown: break;
    }
    return {};
}

void TDelphiHighlighter::SetLine(std::string_view line) {
    line_ = line;
    pos_ = 0;
    parenCount_ = 0;
}

THighlightToken TDelphiHighlighter::Next() {
    THighlightToken token;
    token.Start = static_cast<int>(pos_);
    token.Class = Scan();
    // When called with pos_ before the line end, Scan advances at least one byte in every branch,
    // which is what ends the loop in Tokenize.
    token.Length = static_cast<int>(pos_) - token.Start;
    return token;
}

void TDelphiHighlighter::SkipWhile(bool (*pred)(unsigned char)) {
    while (pos_ < line_.size() && pred(At(pos_))) ++pos_;
}

THighlightClass TDelphiHighlighter::Scan() {
    unsigned char c = At(pos_);
    // An identifier starts with a letter or '_' and may continue with digits.
    if (IsLetter(c) || c == '_') {
        std::size_t start = pos_;
        SkipWhile(IsIdentChar);
        return IsReservedWord(line_.substr(start, pos_ - start)) ? THighlightClass::ReservedWord
                                                                  : THighlightClass::Identifier;
    }
    if (IsDigit(c)) {
        ++pos_;
        while (pos_ < line_.size()) {
            unsigned char d = At(pos_);
            // ".." ends a number, so "1..5" gives number, range symbol, number; a single '.' and E
            // or e stay inside, but a sign does not: "1.5E3e+2" splits at '+'.
            if (d == '.' && At(pos_ + 1) == '.') break;
            if (!IsDigit(d) && d != '.' && d != 'E' && d != 'e') break;
            ++pos_;
        }
        return THighlightClass::Number;
    }
    // Both prefixes take hex digits, so "%101" and "$1F" are numbers and a following 'g' starts a
    // new token.
    if (c == '$' || c == '%') {
        ++pos_;
        SkipWhile(IsHexChar);
        return THighlightClass::Number;
    }
    if (c == '"') return ScanString();
    if (c == '#') {
        // A directive runs up to the next ';', which is left as a symbol, or to the line end, and
        // is coloured as a string.
        std::size_t semi = line_.find(';', pos_);
        pos_ = semi == std::string_view::npos ? line_.size() : semi;
        return THighlightClass::String;
    }
    if (c == '\n' || c == '\r') {
        ++pos_;
        return THighlightClass::Space;
    }
    if (IsSpaceChar(c)) {
        SkipWhile(IsSpaceChar);
        return THighlightClass::Space;
    }
    return ScanSymbol(c);
}

THighlightClass TDelphiHighlighter::ScanString() {
    // A triple quote is skipped whole, so "\"\"\"quoted\"" ends at the quote after quoted;
    // otherwise a doubled quote closes one string and opens the next.
    if (At(pos_ + 1) == '"' && At(pos_ + 2) == '"')
        pos_ += 3;
    else
        ++pos_;
    std::size_t close = line_.find('"', pos_);
    // An unclosed string runs to the line end.
    pos_ = close == std::string_view::npos ? line_.size() : close + 1;
    return THighlightClass::String;
}

THighlightClass TDelphiHighlighter::ScanSymbol(unsigned char c) {
    if (c == '/') {
        if (At(pos_ + 1) == '/') {
            pos_ = line_.size();
            return THighlightClass::Comment;
        }
        ++pos_;
        return THighlightClass::Symbol;
    }
    if (c == '(') {
        // Every '(' is counted, including the one of "(*", which is not treated as a comment.
        ++parenCount_;
        ++pos_;
        return THighlightClass::Symbol;
    }
    // strchr would find the string's terminator for c == 0, so the zero byte is kept out of the
    // symbols here.
    if (c != 0 && std::strchr(kOneCharSymbols, c)) {
        // substr clamps at the line end, so a symbol in the last byte is compared as one character
        // and stays single.
        std::string_view two = line_.substr(pos_, 2);
        bool pair = std::find(kTwoCharSymbols.begin(), kTwoCharSymbols.end(), two) != kTwoCharSymbols.end();
        pos_ += pair ? 2 : 1;
        return THighlightClass::Symbol;
    }
    ++pos_;  // quote, braces, bar, bytes 127..255 and the zero byte
    return THighlightClass::Unknown;
}

std::vector<THighlightToken> TDelphiHighlighter::Tokenize(std::string_view line) {
    // A fresh highlighter per call: its parenthesis count is discarded, and the view is read only
    // during the loop.
    TDelphiHighlighter h;
    h.SetLine(line);
    std::vector<THighlightToken> tokens;
    while (!h.GetEol()) tokens.push_back(h.Next());
    return tokens;
}

}  // namespace vexmar
