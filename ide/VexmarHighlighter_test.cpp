/*
 * Checks the highlighter by rendering each line as class letters joined with token texts, so one
 * string shows both how the line splits and which class each piece gets. It also checks reserved
 * words in any letter case, the attribute names and the count of opening parentheses.
 */
#include "ide/VexmarHighlighter.h"

#include <gtest/gtest.h>

#include <string>

namespace vexmar {
namespace {

// One letter per class; '!' only for a value outside the enum.
char Letter(THighlightClass c) {
    switch (c) {
        case THighlightClass::Comment: return 'C';
        case THighlightClass::Identifier: return 'I';
        case THighlightClass::ReservedWord: return 'R';
        case THighlightClass::Number: return 'N';
        case THighlightClass::Space: return '_';
        case THighlightClass::String: return 'S';
        case THighlightClass::Symbol: return 'Y';
        case THighlightClass::Unknown: return '?';
        case THighlightClass::Assembler: return 'A';
    }
    return '!';
}

// "class letter + token text" for each token, separated by "|".
std::string Describe(std::string_view line) {
    std::string out;
    for (const auto& t : TDelphiHighlighter::Tokenize(line)) {
        if (!out.empty()) out += '|';
        out += Letter(t.Class);
        // The texts are joined in order, so the expected string also shows that the tokens cover
        // the line without gaps.
        out.append(line.substr(t.Start, t.Length));
    }
    return out;
}

TEST(DelphiHighlighter, TokenRules) {
    struct {
        const char* line;
        const char* tokens;
    } cases[] = {
        {"BEGIN begin Begin Type", "RBEGIN|_ |Rbegin|_ |RBegin|_ |IType"},
        {"mission objective wcp", "Imission|_ |Iobjective|_ |Iwcp"},
        {"// all of it (* x", "C// all of it (* x"},
        {"a/b", "Ia|Y/|Ib"},
        {"x := \"open", "Ix|_ |Y:=|_ |S\"open"},
        {"\"a\"\"b\"", "S\"a\"|S\"b\""},
        {"\"\"\"quoted\" x", "S\"\"\"quoted\"|_ |Ix"},
        {"#include lib; x", "S#include lib|Y;|_ |Ix"},
        {"#define X", "S#define X"},
        {"1..5", "N1|Y..|N5"},
        {"1.5E3e+2", "N1.5E3e|Y+|N2"},
        {"$1Fg %101", "N$1F|Ig|_ |N%101"},
        {"<=<>>=:=.)@@<", "Y<=|Y<>|Y>=|Y:=|Y.)|Y@@|Y<"},
        {"(*x*) /* y */", "Y(|Y*|Ix|Y*|Y)|_ |Y/|Y*|_ |Iy|_ |Y*|Y/"},
        {"'a'{|}", "?'|Ia|?'|?{|?||?}"},
        {"\t \x01" "a\r\n", "_\t \x01|Ia|_\r|_\n"},
        {"_x1 y_2", "I_x1|_ |Iy_2"},
        {"\xE9t\x7F", "?\xE9|It|?\x7F"},
    };
    // "1..5" must render as "N1|Y..|N5": class letter, then text, tokens separated by '|'.
    for (const auto& c : cases) EXPECT_EQ(Describe(c.line), c.tokens) << c.line;
    // Given an explicit length, since a plain literal would end at the zero; the zero byte is one
    // Unknown token between two identifiers.
    EXPECT_EQ(Describe(std::string_view("a\0b", 3)), std::string("Ia|?") + '\0' + "|Ib");
}

// "STRINGRESOURCES" is longer than any reserved word and "xo" is only a prefix of XOR, so both are
// rejected.
TEST(DelphiHighlighter, ReservedWordsAndAttributes) {
    for (const char* w : {"absolute", "XOR", "Stringresource", "overload", "case", "writeonly"})
        EXPECT_TRUE(TDelphiHighlighter::IsReservedWord(w)) << w;
    for (const char* w : {"Type", "iff", "static", "", "STRINGRESOURCES", "xo"})
        EXPECT_FALSE(TDelphiHighlighter::IsReservedWord(w)) << w;
    EXPECT_EQ(TDelphiHighlighter::AttributeName(THighlightClass::String), "String");
    EXPECT_EQ(TDelphiHighlighter::AttributeName(THighlightClass::ReservedWord), "reserved word");
    EXPECT_EQ(TDelphiHighlighter::AttributeName(THighlightClass::Unknown), "");
}

TEST(DelphiHighlighter, CountsOpeningParentheses) {
    TDelphiHighlighter h;
    h.SetLine("f((a), (b))");
    while (!h.GetEol()) h.Next();
    // Three '(' in "f((a), (b))"; closing parentheses do not lower the count.
    EXPECT_EQ(h.ParenCount(), 3);
}

}  // namespace
}  // namespace vexmar
