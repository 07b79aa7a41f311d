// The code intelligence of the editor pages as plain rules over a symbol
// snapshot: the quiet background scan that takes the snapshot, hover hint
// texts, Find Declaration's target, word completion, the parameter hint text
// and the rows of the symbol list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/SymbolTable.h"

namespace vexmar {

// The snapshot of a quiet compile in memory (no optimizer, no line markers,
// halting on the first error, no messages, no link) and its search path. A
// text that begins with "IFF" is not scanned.
struct TSymbolScan {
    std::unique_ptr<TSymbolTable> Symbols;  // null when not scanned or failed
    std::vector<std::string> SearchPath;    // empty when Symbols is null
    bool Scanned = false;                   // false for an "IFF" text
};
TSymbolScan ScanSymbols(const std::string& text, const std::string& fileName);

// The record named by a word (upper-cased for the lookup); null when the
// snapshot is missing or the name is unknown.
const TSymbol* SymbolAt(const TSymbolTable* symbols, const std::string& word);

// The file-name part of the declaring file of a symbol.
std::string DeclaringFileName(const TSymbol& symbol);

struct THoverHint {
    std::string Text;
    bool TooltipsOn = true;  // off for "[no symbol]"
};
THoverHint HoverHint(const TSymbolTable* symbols, const std::string& word);

// Where Find Declaration goes: the declaring file, the caret line (column 1)
// and the line to show at the top.
struct TDeclarationTarget {
    std::string FileName;
    int Line = 1;
    int TopLine = 1;
};
TDeclarationTarget DeclarationTarget(const TSymbol& symbol);

// Word completion (Ctrl+Space) for the word at the caret: exactly one match
// inserts its text (and "(" plus the parameter hint for a function with
// parameters); otherwise the symbol list opens with the trimmed word.
struct TCompletion {
    bool Insert = false;
    std::string Text;         // what replaces the word (Insert)
    bool OpenParen = false;   // "(" follows and the parameter hint shows
    std::string SearchText;   // the symbol list's search text (!Insert)
};
TCompletion CompleteWord(const TSymbolTable* symbols, const std::string& word);

// The declaring line trimmed of blanks without a last "," or ";".
std::string ParamHintFromLine(const std::string& line);
// The hint text of a symbol: its declaring line read from its file; empty
// when the file cannot be read or is shorter.
std::string ParamHintText(const TSymbol& symbol);

// ---- The symbol list ----

inline constexpr std::uint8_t kFilterConsts = 1;
inline constexpr std::uint8_t kFilterVars = 2;
inline constexpr std::uint8_t kFilterObjects = 4;
inline constexpr std::uint8_t kFilterFunctions = 8;
inline constexpr std::uint8_t kFilterAll = 15;

struct TProcListRow {
    std::string Caption;
    std::string Type;
    std::string File;
    std::string Line;
    int ImageIndex = 0;  // 0 constants and variables, 1 functions, 2 objects
    int SymbolIndex = 0; // position in the snapshot
};
// Rows of the shown categories whose name contains the upper-cased search
// text, sorted by caption without regard to case (table order among equals).
std::vector<TProcListRow> ProcListRows(const TSymbolTable& symbols, std::uint8_t filter,
                                       const std::string& searchText, bool hideWcp);

// What Insert writes for a symbol, and whether "(" and the hint follow.
std::string InsertTextOf(const TSymbol& symbol);
bool TakesParameters(const TSymbol& symbol);

}  // namespace vexmar
