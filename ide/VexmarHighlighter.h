// The language highlighter of the editor pages: splits one line of source
// text into tokens and gives each a class that the editor draws with the
// colour and style of the class's attribute. Its rules are its own and differ
// from the compiler's scanner (no block comments, Pascal reserved words).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vexmar {

enum class THighlightClass : std::uint8_t {
    Comment,
    Identifier,
    ReservedWord,
    Number,
    Space,
    String,
    Symbol,
    Unknown,
    Assembler,  // has an attribute, but no token is ever given this class
};

struct THighlightToken {
    int Start = 0;   // 0-based byte offset in the line
    int Length = 0;
    THighlightClass Class = THighlightClass::Unknown;
};

class TDelphiHighlighter {
public:
    // Starts tokenizing a line; the view must outlive the tokenizing.
    void SetLine(std::string_view line);
    bool GetEol() const { return pos_ >= line_.size(); }
    // Reads the token at the current position (call while !GetEol()).
    THighlightToken Next();
    // Opening parentheses seen since the last SetLine.
    int ParenCount() const { return parenCount_; }

    static std::vector<THighlightToken> Tokenize(std::string_view line);
    static bool IsReservedWord(std::string_view word);
    // The reserved words, upper case, sorted.
    static std::vector<std::string_view> ReservedWords();
    // "comment", "identifier", "reserved word", "number", "space", "String",
    // "symbol", "assembler"; empty for unknown (the editor's default colours).
    static std::string_view AttributeName(THighlightClass tokenClass);

private:
    unsigned char At(std::size_t i) const {
        return i < line_.size() ? static_cast<unsigned char>(line_[i]) : 0;
    }
    THighlightClass Scan();
    void SkipWhile(bool (*pred)(unsigned char));
    THighlightClass ScanString();
    THighlightClass ScanSymbol(unsigned char c);

    std::string_view line_;
    std::size_t pos_ = 0;
    int parenCount_ = 0;
};

}  // namespace vexmar
