/*
 * Takes a symbol snapshot of a source text with a quiet in-memory compile that stops at the symbol
 * stage, then answers the editor's questions from that snapshot: hover text, the declaration
 * target, completion, parameter hints read back from the declaring file, and the sorted rows of
 * the symbol list. Every name lookup upper-cases the word first, so the case the user typed does
 * not matter. Declaring files are found through the shared FileNames() table by each symbol's
 * FileIndex, not through anything stored in the snapshot.
 */
#include "intel/CodeIntel.h"

#include <algorithm>

#include "scanner/Scanner.h"
#include "compiler/build.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Util.h"
#include "scanner/Scanner.h"

namespace vexmar {
namespace {

// The scan reads lines without line markers, which only the fast scanner
// counts; the unit and every unit it includes are read with it.
class TFastScannerScope {
public:
    // Remembers the scanner class in effect and switches to the fast one. The destructor puts the
    // old class back, so the switch lasts only as long as the scope, and also ends if the build
    // throws.
    TFastScannerScope() : old_(ScannerClass()) { SetScannerClass(TScannerClass::Fast); }
    ~TFastScannerScope() { SetScannerClass(old_); }
    TFastScannerScope(const TFastScannerScope&) = delete;
    TFastScannerScope& operator=(const TFastScannerScope&) = delete;

private:
    TScannerClass old_;
};

}  // namespace

TSymbolScan ScanSymbols(const std::string& text, const std::string& fileName) {
    TSymbolScan scan;
    // If the text is shorter than three characters, compare uses what is there, so "IF" or an
    // empty text is still scanned. Only texts whose first three bytes are IFF are skipped, and
    // Scanned stays false for them.
    if (text.compare(0, 3, "IFF") == 0) return scan;
    scan.Scanned = true;
    // The scope must exist before BuildUnit starts and outlive it, because included units are read
    // during the build.
    TFastScannerScope fast;
    TBuildRequest r;
    r.Options.Quiet = true;
    r.Options.InMemory = true;
    r.Options.HaltOnError = true;
    r.Options.LineMarkers = false;
    r.Options.Optimize = false;
    r.SourceText = Trim(text);
    // The unit's own directory comes first in the list, then the compiler's library directory.
    r.SearchDirs = {ExtractFilePath(fileName), "$compiler$\\lib"};
    r.FileName = fileName;
    // Stops the build once symbols are collected, so nothing is linked or written.
    r.Stage = TBuildStage::Symbols;
    TBuildResult result = BuildUnit(r);
    // A unit that does not compile simply has no snapshot.
    if (!result.Success) return scan;
    scan.Symbols = std::move(result.Symbols);
    scan.SearchPath = std::move(result.SearchPath);
    return scan;
}

const TSymbol* SymbolAt(const TSymbolTable* symbols, const std::string& word) {
    if (!symbols || word.empty()) return nullptr;
    // The table is keyed by upper-cased names, so "limit", "Limit" and "LIMIT" all find the same
    // record. The returned pointer points into the table and lives only as long as the table.
    int i = symbols->IndexOf(UpperCase(word));
    return i < 0 ? nullptr : &symbols->RefAt(i);
}

std::string DeclaringFileName(const TSymbol& symbol) { return ExtractFileName(FileNames().At(symbol.FileIndex)); }

THoverHint HoverHint(const TSymbolTable* symbols, const std::string& word) {
    const TSymbol* s = SymbolAt(symbols, word);
    if (!s) return {"[no symbol]", false};
    std::string place = " - " + DeclaringFileName(*s) + " (" + std::to_string(s->Line) + ")";
    switch (s->Kind) {
        case skGlobalConstant:
        case skLocalConstant: return {"const " + LowerCase(s->Name) + " = " + s->Text + place};
        case skWcpFunction:
        case skUserFunction: return {"function " + s->Text + place};
        case skObject: return {"object " + s->Text + place};
        case skObjective: return {"objective " + s->Text + place};
        case skStringFile: return {"strings " + LowerCase(s->Name) + place};
        case skGlobalVariable:
        case skLocalVariable:
        case skParameter:
        case skExternalVariable:
        case skStaticVariable: return {"var " + s->Text + place};
        // Any kind not named above, such as a stack temporary, shows only its key and a marker,
        // with no file or line.
        default: return {s->Name + "\r[unknown symbol type]"};
    }
}

TDeclarationTarget DeclarationTarget(const TSymbol& symbol) {
    int line = std::max(1, static_cast<int>(symbol.Line));
    return {FileNames().At(symbol.FileIndex), line, line <= 5 ? 1 : line - 5};
}

bool TakesParameters(const TSymbol& symbol) {
    return (symbol.Kind == skWcpFunction || symbol.Kind == skUserFunction) && symbol.ParamCount >= 1;
}

TCompletion CompleteWord(const TSymbolTable* symbols, const std::string& word) {
    TCompletion c;
    std::string match;
    // A null snapshot counts as zero matches. match holds the name only when exactly one symbol
    // matches.
    int n = symbols ? symbols->CountMatches(word, match) : 0;
    // Zero or several matches leave Insert false and pass the trimmed word to the symbol list
    // instead.
    if (n != 1) {
        c.SearchText = Trim(word);
        return c;
    }
    c.Insert = true;
    c.Text = match;
    TSymbol s;
    // A second lookup fetches the full record to see whether it has parameters. If that lookup
    // fails, no "(" is added.
    c.OpenParen = symbols->Lookup(match, s) && s.ParamCount >= 1;
    return c;
}

std::string ParamHintFromLine(const std::string& line) {
    std::string text = Trim(line);
    // Only one trailing separator is dropped: "a;;" becomes "a;", and " ; " trims to ";" and then
    // to an empty string.
    if (!text.empty() && (text.back() == ',' || text.back() == ';')) text.pop_back();
    return text;
}

std::string ParamHintText(const TSymbol& symbol) {
    std::string bytes;
    // A file that cannot be found or read gives an empty hint rather than an error.
    try {
        std::optional<std::string> file = ResolveExisting(FileNames().At(symbol.FileIndex));
        if (!file) return {};
        bytes = ReadFileBytes(*file);
    } catch (const std::exception&) {
        return {};
    }
    // Any of CR LF, LF and CR ends a line.
    int line = 1;
    std::size_t start = 0;
    // The loop runs up to i == size so that a last line without a terminator is still checked.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        bool end = i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n';
        if (!end) continue;
        if (line == symbol.Line) return ParamHintFromLine(bytes.substr(start, i - start));
        if (i == bytes.size()) break;
        // A CR followed directly by LF is one terminator. Skipping the LF keeps the line count
        // from advancing twice.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
        ++line;
    }
    // Reached when the symbol's line lies past the end of the file.
    return {};
}

namespace {

// Bit is the filter mask bit that must be set for the row to show, Type is the text of the type
// column, and Image is the row's image index.
struct TCategory {
    std::uint8_t Bit;
    const char* Type;
    int Image;
};

// The category of a kind, or null when the list never shows it.
const TCategory* CategoryOf(std::int32_t kind, bool hideWcp) {
    // These are statics so the pointers returned below stay valid after the function returns.
    static constexpr TCategory kFunction{kFilterFunctions, "Function", 1};
    static constexpr TCategory kObject{kFilterObjects, "Object", 2};
    static constexpr TCategory kObjective{kFilterObjects, "Objective", 2};
    static constexpr TCategory kConstant{kFilterConsts, "Constant", 0};
    static constexpr TCategory kVariable{kFilterVars, "Variable", 0};
    switch (kind) {
        case skWcpFunction: return hideWcp ? nullptr : &kFunction;
        case skUserFunction: return &kFunction;
        case skObject: return &kObject;
        case skObjective: return &kObjective;
        case skGlobalConstant:
        case skLocalConstant: return &kConstant;
        // Local variables and parameters have no case here, so the list never shows them. Local
        // constants, by contrast, are listed.
        case skGlobalVariable:
        case skExternalVariable:
        case skStaticVariable: return &kVariable;
        default: return nullptr;
    }
}

// An objective shows its key lower-cased, a constant shows its key, and every other kind shows its
// declared text.
std::string CaptionOf(const TSymbol& s) {
    if (s.Kind == skObjective) return LowerCase(s.Name);
    if (s.Kind == skGlobalConstant || s.Kind == skLocalConstant) return s.Name;
    return s.Text;
}

}  // namespace

std::vector<TProcListRow> ProcListRows(const TSymbolTable& symbols, std::uint8_t filter,
                                       const std::string& searchText, bool hideWcp) {
    std::vector<TProcListRow> rows;
    const std::string wanted = UpperCase(searchText);
    for (int i = 0; i < symbols.Count(); ++i) {
        const TSymbol& s = symbols.RefAt(i);
        const TCategory* cat = CategoryOf(s.Kind, hideWcp);
        if (!cat || !(filter & cat->Bit)) continue;
        // The search runs against the key Name, not the caption. So "ai" finds MAIN and WAIT.
        if (!wanted.empty() && s.Name.find(wanted) == std::string::npos) continue;
        rows.push_back({CaptionOf(s), cat->Type, DeclaringFileName(s), std::to_string(s.Line), cat->Image, i});
    }
    // Sorting (upper-cased caption, index) pairs with stable_sort ignores case and keeps table
    // order among equal captions. Rows are then moved into that order, not copied.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) keys.emplace_back(UpperCase(rows[i].Caption), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TProcListRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keys) sorted.push_back(std::move(rows[k.second]));
    return sorted;
}

std::string InsertTextOf(const TSymbol& symbol) {
    // Only global constants insert their key. A local constant falls through and inserts its text.
    if (symbol.Kind == skGlobalConstant) return symbol.Name;
    if (symbol.Kind == skObjective) return LowerCase(symbol.Name);
    return symbol.Text;
}

}  // namespace vexmar
