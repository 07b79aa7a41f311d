/*
 * Builds, once, the list of words treated as language words, each tagged with its kind. The order
 * is the fixed keywords, then object type and property keywords taken from the compiler's own
 * tables, then the directive names. Nothing is deduplicated, so a word such as "include", which is
 * both a keyword and an upper-case directive, appears twice.
 */
#include "intel/LanguageWords.h"

#include "compiler/properties.h"

namespace vexmar {
namespace {

// Scanner keywords, then the words of statements and expressions and the
// items of object and objective declarations.
constexpr const char* kKeywords[] = {
    "and", "or", "unit", "include", "var", "const", "function", "wcp", "object", "forward", "objective",
    "mission", "sector", "series", "external", "static", "iff", "project", "property", "begin", "end",
    "if", "then", "else", "while", "until", "do", "for", "to", "inc", "dec", "break", "not", "xor", "mod",
    "result", "as", "hidden", "type", "text", "status", "counter", "wing"};

constexpr const char* kDirectives[] = {
    "DEFINE", "UNDEF", "IFDEF", "IFNDEF", "ELSE", "ENDIF",
    "ADDTOSEARCHPATH", "SETOUTPUTPATH", "NAME", "SECTOR", "BACKGROUND", "INCLUDE", "STRINGS",
    "ADDPATHCONSTANT", "SETKILLBOARD", "SETROOMS", "GFPROC", "MAINPROC", "FILE", "HINT", "ERROR"};

std::vector<TLanguageWord> Collect() {
    std::vector<TLanguageWord> words;
    for (const char* w : kKeywords) words.push_back({w, TWordKind::Keyword});
    for (const TObjectType& t : ObjectTypes()) words.push_back({std::string(t.Keyword), TWordKind::ObjectType});
    for (const TProperty& p : Properties()) words.push_back({std::string(p.Keyword), TWordKind::Property});
    for (const char* w : kDirectives) words.push_back({w, TWordKind::Directive});
    return words;
}

}  // namespace

const std::vector<TLanguageWord>& LanguageWords() {
    // The function-local static is built on the first call, with thread-safe initialization in
    // C++11. Later calls return the same vector.
    static const std::vector<TLanguageWord> words = Collect();
    return words;
}

}  // namespace vexmar
