// The script compiler: one `TCompiler` compiles one unit of the Pascal dialect
// into IFF source text. It reads the unit header and the declarations, turns
// each function body into script assembly (codegen.cpp), objects and
// objectives into property text (objects.cpp) and obeys the `#` commands
// (preproc.cpp); `Link` puts everything into the templates of the unit's kind.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include "platform/SourceLocation.h"
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/CompData.h"
#include "compiler/Diagnostic.h"
#include "compiler/SymbolTable.h"
#include "platform/SourceLocation.h"
#include "scanner/Scanner.h"

namespace vexmar {

// What a constant value must be: an integer, a floating-point number, or any
// text (a name, a string, a path).
enum class TConstantMode : std::uint8_t { Integer, Float, AnyText };

// Where conditional compilation stands: no `#IFDEF` open, inside the part
// taken, or inside the part not taken.
enum TConditionalState : int { csNone = 0, csTakenPart = 1, csSkippedPart = 2 };

class TIffStringList;
struct TBuildFiles;

// A compiler error raised when the compiler halts on errors; what() is the
// error text.
class ECompiler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The units and string files already included in a build, by upper-case file
// name without path; a string file's entry holds its loaded strings.
class TIncludedFiles {
public:
    bool Contains(const std::string& key) const { return strings_.count(key) != 0; }
    void Add(const std::string& key, std::shared_ptr<TIffStringList> strings = nullptr);
    // The strings of a string file; nullptr for a unit or an unknown key.
    const TIffStringList* Strings(const std::string& key) const;
    const std::vector<std::string>& Keys() const { return keys_; }

private:
    std::vector<std::string> keys_;
    std::unordered_map<std::string, std::shared_ptr<TIffStringList>> strings_;
};

// Where the last error of a build was reported: the unit's file as set by
// SetFileName, the line and column (0 when unknown) and the error text.
struct TErrorPlace {
    std::string File;
    std::int32_t Line = 0;
    std::int32_t Column = 0;
    std::string Message;
    bool Reported = false;  // sent to OnMessage / OnDiagnostic when it was found
};

// The settings of a compiler, set by the owner before SetSource / Compile.
// The compiler holds them as its base, so that they read as its own members
// (`c.Verbosity`) and a nested build copies them in one line
// (`nested.Options() = c.Options()`).
struct TCompilerOptions {
    int Verbosity = 3;         // highest message level passed on
    bool LineMarkers = true;   // handed to the scanner at SetSource
    bool HaltOnError = true;   // an error raises ECompiler instead of recovering
    bool Optimize = true;      // Finish runs the optimizer (mission, series)
    bool Quiet = false;        // no messages, no `#FILE` builds
    // Nothing is written: `#FILE` commands are read but build nothing, and a
    // build (BuildUnit) stops at the linked text.
    bool InMemory = false;
    int UnitNesting = 0;       // levels of includes and `#FILE` builds above this unit
    std::function<void(const std::string&)> OnMessage;
    // When set, errors, warnings and hints go to it, with their place and
    // their designed message lines, instead of to OnMessage.
    TDiagnosticProc OnDiagnostic;
    // When set, every file the build reads and writes is recorded there.
    TBuildFiles* Files = nullptr;
    // When set, asked first for the text of an included unit's file (an
    // editor's unsaved text); false reads the file.
    std::function<bool(const std::string& file, std::string& text)> ReadUnitText;
    // Directories ending in "/", searched in order; OutputPath is empty or
    // ends in "/".
    std::vector<std::string> SearchPath;
    std::string OutputPath;
};

// Loop labels made so far in a linked unit, by source line; shared with the
// compilers of included units.
using TLoopLabelCounts = std::unordered_map<std::int32_t, int>;

class TCompiler : public TCompilerOptions {
public:
    using TMessageProc = std::function<void(const std::string&)>;

    // Line argument of the message routines that stands for the scanner's
    // current line.
    static constexpr std::int32_t kCurrentLine = INT32_MIN;
    // Deepest nesting of parentheses and statements that a unit may use.
    static constexpr int kMaxNesting = 256;
    // Deepest chain of included units and `#FILE` builds below a unit. Each
    // level holds a compiler and its parser on the stack; with the deepest
    // unit's own nesting this stays well within a 1 MB stack.
    static constexpr int kMaxUnitNesting = 64;
    static constexpr int kMaxUserParameters = 8;

    // Each table or list not handed in is created and owned; those handed in
    // are shared (they must outlive the compiler).
    explicit TCompiler(TSymbolTable* symbols = nullptr, TStringList* rooms = nullptr,
                       TStringList* defines = nullptr, TStringList* killBoard = nullptr,
                       TIncludedFiles* includedFiles = nullptr);
    ~TCompiler();
    TCompiler(const TCompiler&) = delete;
    TCompiler& operator=(const TCompiler&) = delete;

    // The settings, as one value that a nested build copies.
    TCompilerOptions& Options() { return *this; }
    const TCompilerOptions& Options() const { return *this; }

    // ---- Unit state ----
    TUnitKind UnitKind = ukUnit;
    std::string UnitName;
    std::string SourceText;
    std::string SourceFileName;
    std::int32_t FileIndex = -1;  // of SourceFileName in FileNames()
    std::int32_t LastErrorLine = -1;  // of this unit's own last error; -1 none
    std::int32_t HeaderLine = 1;  // line of the unit keyword
    // Read by the templates when the unit is linked; set by `#` commands.
    std::int32_t MissionNameId = 1;
    std::string SectorName = "e.sec";
    std::int32_t Background = 1;
    // Conditional compilation; the else flag is set while an `#ELSE` part is
    // skipped.
    TConditionalState IfdefState = csNone;
    bool IfdefElse = false;

    // ---- Code generator state (per function) ----
    int StackDepth = 0;
    std::vector<std::string> BreakTargets;
    std::string CurrentFunction;

    TCompData Data;

    TSymbolTable& Symbols() { return *symbols_; }
    TStringList& Rooms() { return *rooms_; }
    TStringList& Defines() { return *defines_; }
    TStringList& KillBoard() { return *killBoard_; }
    TIncludedFiles& IncludedFiles() { return *includedFiles_; }
    TScanner& Scanner() { return *scanner_; }

    // ---- Operations of a build, in the order of calls ----
    static std::string GetVersion();  // "1.0 V24i"
    void SetMessageHandler(TMessageProc proc) { OnMessage = std::move(proc); }
    // Takes the unit's text (moved in when the caller has no further use for it).
    void SetSource(std::string text);
    const std::string& GetSource() const { return SourceText; }
    void SetFileName(const std::string& name);
    void AddSearchPath(const std::string& path);
    void SetOutputPath(const std::string& path);
    void Compile();
    // Frees the scanner's prepared copy of the source once the unit is read to
    // its end: the end-of-unit checks and the link name the line and column
    // where reading ended, and these stay.
    void ReleaseScannerText();
    // End-of-unit checks (functions and objects never implemented), then the
    // optimizer over the code of a mission or series when Optimize is on.
    void Finish();
    // The unit's whole IFF source text.
    std::string Link();
    // Frees the unit's source and the scanner's text once the unit is linked:
    // nothing reads them after that.
    void ReleaseSource();
    // Frees the unit's own symbol table once the unit is linked, for a build
    // that hands it to no one: the table is empty after that.
    void ReleaseSymbols();
    // The source place of a line (1-based) of the text Link returned: the file
    // name as set by SetFileName, and its line; false when it is not known.
    // The column is that of the text (`column`) where the line is a copy of
    // its source, the known column of what produced it, or 0.
    bool LinkedLineOrigin(std::int32_t linkedLine, std::int32_t column, std::string& file, std::int32_t& line,
                          std::int32_t& sourceColumn) const;

    // ---- Messages and errors ----
    // The last error reported in this unit or a unit it includes.
    const std::optional<TErrorPlace>& LastError() const { return *lastError_; }
    // "[" + UnitName + ", " + line + "] " + text, when level <= Verbosity and
    // not Quiet.
    void Message(int level, const std::string& text, std::int32_t line = kCurrentLine);
    // Whether Message passes on a message of this level: a message made of
    // pieces is only made when it is.
    bool WantsMessage(int level) const { return OnMessage && level <= Verbosity && !Quiet; }
    // Reports "ERROR: " + text and where it was raised; raises ECompiler with
    // HaltOnError, else skips to the next ";" (left unread) and returns.
    void Error(const std::string& text, std::int32_t line = kCurrentLine,
               TSourceLocation where = TSourceLocation::current());
    // A declaration that the unit kind does not allow: reported like an
    // error, but a compiler that recovers goes on to compile it as written.
    void Refuse(const std::string& text, TSourceLocation where = TSourceLocation::current());
    void Hint(const std::string& text, std::int32_t line = kCurrentLine);
    void Warning(const std::string& text);
    // Where the line being compiled comes from; PlaceOrigin adds the column of
    // the token read last.
    TLineOrigin CurrentOrigin() const { return {FileIndex, CurrentLine(), 0}; }
    TLineOrigin PlaceOrigin() const { return {FileIndex, CurrentLine(), scanner_->TokenColumn()}; }
    // Reads one token and compares it with text (exactly, or upper-cased).
    void Expect(std::string_view text, bool exact,
                TSourceLocation where = TSourceLocation::current());
    void ExpectSemicolon(TSourceLocation where = TSourceLocation::current());
    // Reads the name of a declaration; a token other than an identifier is
    // reported as a mismatch with "<Identifier>" (and returned when the
    // compiler recovers).
    std::string DeclaredName(TSourceLocation where = TSourceLocation::current());
    // The same check of a name just read.
    void CheckDeclaredName(std::string_view name, TSourceLocation where = TSourceLocation::current());
    void ExpectComma(TSourceLocation where = TSourceLocation::current());
    void Mismatch(std::string_view expected, std::string_view found,
                  TSourceLocation where = TSourceLocation::current());
    // Reads a constant value, checked as the mode asks.
    std::string ParseConstant(TConstantMode mode);
    // Integer value of a number text; a text that does not convert is
    // reported as an error (0 is used when the compiler recovers).
    std::int32_t ToInteger(std::string_view text);

    // ---- Tokens ----
    std::string NextToken() { return std::string(NextView()); }
    // As NextToken, the text as a view into the scanner's text: it stays
    // valid while the unit's source is set, and no token is copied.
    std::string_view NextView() { return scanner_->NextTokenView(); }
    TTokenKind TokenKind() const { return scanner_->TokenKind(); }
    // Text of the next token, without reading it, as a view like NextView's;
    // PeekKind() is its kind.
    std::string_view PeekToken() { return scanner_->PeekView(0); }
    TTokenKind PeekKind() {
        scanner_->PeekView(0);
        return scanner_->TokenKind();
    }
    bool AtEnd() { return PeekKind() == tkEndOfText; }
    std::int32_t CurrentLine() const { return scanner_->Line(); }

    // ---- Symbols ----
    // Adds the record; a name already present is reported as redeclared.
    void AddSymbol(const TSymbol& symbol);
    // A record with Name, Text, Kind, FileIndex and Line of the current place.
    TSymbol NewSymbol(std::string_view name, std::int32_t kind) const;
    TSymbol DeclareVariable(std::string_view name, std::int32_t kind);
    void DeclareParameter(std::string_view name);
    void DeclareConstant(const std::string& name, const std::string& value, std::int32_t kind);

    // ---- Declarations and includes ----
    void CompileDeclarations();
    void CompileVariables(std::int32_t scope);
    void CompileConstants(std::int32_t kind);
    void CompileFunction();
    void IncludeUnit(const std::string& name);
    void IncludeStrings(const std::string& name);
    // False, reported, when a unit compiled from this one would be nested
    // deeper than kMaxUnitNesting.
    bool MayNestUnit();
    // Resolves the file of an include (`file` holds the name with its
    // extension); false when it was included before or is missing, both
    // reported. `what` names the kind in the messages ("file", "string file").
    bool ResolveInclude(const std::string& name, const std::string& what, std::string& file,
                        std::string& key);
    // Number of a string of an included string file, read as "[" string "]"
    // after the file's symbol; -1 when not found.
    // The string read is left in *key when given.
    std::int32_t ParseStringReference(const TSymbol& file, std::string* key = nullptr);

    // ---- Objects and objectives (objects.cpp) ----
    // At the declaration level, with `object` / `objective` next.
    void CompileObject();
    // The OBJ value of an object, written into a quoted string.
    std::string ModelString();
    void CompileObjective();

    // ---- Preprocessor (preproc.cpp) ----
    // At the declaration level, with "#" next: a conditional directive or a
    // command.
    void CompileDirective();
    // At a directive point inside a body, object or objective: when "#" and a
    // conditional directive word are next, processes it and returns true;
    // else reads nothing and returns false.
    bool DirectivePoint();

    // ---- Code generator (codegen.cpp) ----
    // Appends the line made of these pieces (anything that reads as a
    // string_view) with the shared indentation.
    template <class... TPieces>
    void Emit(const TPieces&... pieces);
    // Inserts a line as it is before line `position`.
    void EmitAt(std::string_view line, int position);
    void CompileFunctionBody();
    void ParseExpression();
    void CompileStatement();
    void CompileStatementOrBlock();
    void CompileBlock();
    // The indentation shared by all compilers of the process.
    static std::string& Indent() { return sharedIndent_; }

private:
    // Counts one level of nesting; too deep is an error.
    class TNesting {
    public:
        explicit TNesting(TCompiler& c);
        ~TNesting() { --c_.nesting_; }
        bool TooDeep() const { return tooDeep_; }

    private:
        TCompiler& c_;
        bool tooDeep_;
    };

    // Reports an error and raises it when the compiler halts on errors.
    void Report(const std::string& text, std::int32_t line, const TSourceLocation& where);
    // Sends an error, warning or hint to OnDiagnostic, or its designed lines
    // (prefix + text, then `second` when given) to OnMessage.
    void Diagnose(TSeverity severity, const char* prefix, const std::string& text, std::int32_t line,
                  const std::string* second = nullptr);
    void SkipToSemicolon();
    // The unit header and declarations, up to the end of the text.
    void CompileUnit();
    // Whether the token after the next one is `wcp`.
    bool NextIsWcp();
    // Code generator parts.
    // The next token and its kind, peeked.
    struct TPeeked {
        std::string_view Text;
        TTokenKind Kind;
    };
    TPeeked Peeked();
    // The operator level of the next token (see codegen.cpp).
    int PeekLevel();
    // Each of these starts at `first`, the next token already peeked, and
    // returns the operator level of the token after what it compiled.
    int SimpleExpression(TPeeked first);
    int SignedTerm(TPeeked first);
    int Term(TPeeked first);
    // Returns the level after the right operand.
    int BinaryOperator(int level);
    void SignedFactor(TPeeked first);
    bool ReadSign(TPeeked& first);
    void EmitNegation();
    void Factor(TTokenKind kind);
    // A statement whose first token is peeked already.
    void CompileStatement(TPeeked first);
    void SymbolReference();
    void Push();
    void Pop();
    void WcpCall(const TSymbol& function);
    void UserCall(const TSymbol& function);
    void Assignment();
    void IfStatement();
    void WhileStatement(bool isUntil);
    void ForStatement();
    void IncDecStatement(bool isDec);
    void BreakStatement();
    // The start and end labels of a loop made on the current line.
    std::pair<std::string, std::string> LoopLabels(char startLetter);
    void InsertFunctionPrologue(std::size_t bodyStart);

    std::unique_ptr<TSymbolTable> ownSymbols_;
    std::unique_ptr<TStringList> ownRooms_, ownDefines_, ownKillBoard_;
    std::unique_ptr<TIncludedFiles> ownIncludedFiles_;
    std::unique_ptr<TLoopLabelCounts> ownLoopLabels_;
    TSymbolTable* symbols_;
    TStringList* rooms_;
    TStringList* defines_;
    TStringList* killBoard_;
    TIncludedFiles* includedFiles_;
    TLoopLabelCounts* loopLabels_;
    // Shared with the compilers of included units, like the loop labels.
    std::unique_ptr<std::optional<TErrorPlace>> ownLastError_;
    std::optional<TErrorPlace>* lastError_;
    std::unique_ptr<TScanner> scanner_;
    int nesting_ = 0;
    // Set once the scanner's fault (an open comment or string) was reported:
    // the rest of the text can only raise it again.
    bool scanFaultReported_ = false;
    // Where a function's prologue is made before it is inserted; kept to
    // keep its room.
    TCodeList prologue_;
    // Set up before any code runs (an empty string needs no constructor call),
    // so reading it takes no check per emitted line.
    static inline std::string sharedIndent_;
};

template <class... TPieces>
void TCompiler::Emit(const TPieces&... pieces) {
    TCodeList& code = Data.CodeLines;
    const bool traced = Data.CodeOrigins.size() == code.size();
    // A brace alone on its line opens or closes a level of indentation.
    using codelist_detail::Piece;
    char brace = 0;
    if ((Piece(pieces).size() + ... + 0) == 1) ((brace = Piece(pieces).empty() ? brace : Piece(pieces)[0]), ...);
    std::string& indent = Indent();
    if (brace == '}') indent.resize(indent.size() >= 2 ? indent.size() - 2 : 0);
    code.AppendLine(indent, pieces...);
    // Passed as a value that stays, which takes the vector's inline path.
    const TLineOrigin origin = CurrentOrigin();
    if (traced) Data.CodeOrigins.push_back(origin);
    if (brace == '{') indent += "  ";
}

}  // namespace vexmar
