// The words of the language that completion offers besides the symbols of a
// unit: keywords and statement words, object types, property names and the
// words that follow "#" (conditional directives and commands).
#pragma once

#include <string>
#include <vector>

namespace vexmar {

enum class TWordKind { Keyword, ObjectType, Property, Directive };

struct TLanguageWord {
    std::string Text;
    TWordKind Kind;
};

// Every word once, keywords in lower case, object types, properties and
// directives in upper case as the compiler's tables hold them.
const std::vector<TLanguageWord>& LanguageWords();

}  // namespace vexmar
