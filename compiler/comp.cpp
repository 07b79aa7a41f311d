/*
 * Compiles one script unit into code lines, name lists, flag lists and object text kept in Data.
 * The constructor wires the compiler to shared or self-owned tables, SetSource feeds the scanner,
 * Compile reads the unit header and then the declarations, Finish reports unimplemented functions
 * and objects and may run the optimizer, and Link packs the code origins and generates the linked
 * text. An included unit is compiled by a nested TCompiler that shares the same tables, and its
 * output is appended to this one's. Errors pass through Report, which records the last error place
 * and either throws ECompiler under HaltOnError or goes on; Error then also skips to the next
 * semicolon.
 */
#include "compiler/comp.h"

#include <algorithm>
#include <utility>

#include "compiler/DepFile.h"
#include "compiler/common.h"
#include "compiler/opt.h"
#include "compiler/special_path.h"
#include "iff/IffStrings.h"
#include "iff/crc32.h"
#include "iffsource/IffTextWriter.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Util.h"

namespace vexmar {

namespace {

// Origins that fell out of step with their list are dropped for the whole
// list, which is then traced to its unit header.
void SyncOrigins(TLineOrigins& origins, std::size_t lines) {
    // Resetting the whole list keeps it as long as its lines, so the concatenation in IncludeUnit
    // stays aligned line for line.
    if (origins.size() != lines) origins.assign(lines, TLineOrigin{});
}


}  // namespace

// ---------------------------------------------------------------------------
// Included files

void TIncludedFiles::Add(const std::string& key, std::shared_ptr<TIffStringList> strings) {
    // The first list stored under a key stays; a repeated key neither replaces it nor adds a
    // second entry to keys_, which keeps first-insertion order.
    auto [it, added] = strings_.try_emplace(key, std::move(strings));
    if (added) keys_.push_back(key);
}

const TIffStringList* TIncludedFiles::Strings(const std::string& key) const {
    auto it = strings_.find(key);
    // Null for a key never added.
    return it == strings_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------
// Construction and the operations of a build

TCompiler::TCompiler(TSymbolTable* symbols, TStringList* rooms, TStringList* defines,
                     TStringList* killBoard, TIncludedFiles* includedFiles)
    : scanner_(CreateScanner()) {
    scanner_->SetRaiseFaults(true);
    // Each null argument is replaced by a list owned by this compiler; loop-label counts and the
    // last-error place are always created here, but IncludeUnit repoints a nested compiler's to
    // its parent's.
    if (!symbols) ownSymbols_ = std::make_unique<TSymbolTable>();
    if (!rooms) ownRooms_ = std::make_unique<TStringList>(TStringList{"cerberus.rom"});
    if (!defines) ownDefines_ = std::make_unique<TStringList>(TStringList{"VER122"});
    if (!killBoard) ownKillBoard_ = std::make_unique<TStringList>();
    if (!includedFiles) ownIncludedFiles_ = std::make_unique<TIncludedFiles>();
    ownLoopLabels_ = std::make_unique<TLoopLabelCounts>();
    ownLastError_ = std::make_unique<std::optional<TErrorPlace>>();
    symbols_ = symbols ? symbols : ownSymbols_.get();
    rooms_ = rooms ? rooms : ownRooms_.get();
    defines_ = defines ? defines : ownDefines_.get();
    killBoard_ = killBoard ? killBoard : ownKillBoard_.get();
    includedFiles_ = includedFiles ? includedFiles : ownIncludedFiles_.get();
    loopLabels_ = ownLoopLabels_.get();
    lastError_ = ownLastError_.get();
}

TCompiler::~TCompiler() = default;

std::string TCompiler::GetVersion() { return "1.0 V24i"; }

void TCompiler::SetSource(std::string text) {
    SourceText = std::move(text);
    // Line markers must reach the scanner before the text it scans.
    scanner_->SetLineMarkers(LineMarkers);
    scanner_->SetText(SourceText);
}

void TCompiler::ReleaseSource() {
    // Swapping with empty strings gives up their storage, which clear() need not do; the new
    // scanner has no text but still raises faults.
    std::string().swap(SourceText);
    std::string().swap(Data.SourceText);
    scanner_ = CreateScanner();
    scanner_->SetRaiseFaults(true);
}

void TCompiler::SetFileName(const std::string& name) {
    SourceFileName = name;
    // FileIndex is stamped on every symbol NewSymbol makes and into the link header.
    FileIndex = FileNames().Intern(name);
}

void TCompiler::AddSearchPath(const std::string& path) {
    std::string dir = ExpandPathConstants(path);
    // An empty path means the current directory; otherwise a trailing slash is ensured so file
    // names can be appended directly.
    dir = dir.empty() ? "./" : IncludeTrailingSlash(dir);
    if (!DirectoryExists(dir)) Hint(dir + " doesn't exist");
    bool known = false;
    // Directories compare without regard to case, so a duplicate is not added again, though the
    // message is still given.
    for (const std::string& entry : SearchPath) known = known || SameText(entry, dir);
    if (!known) SearchPath.push_back(dir);
    Message(1, dir + " added to searchpath");
}

void TCompiler::SetOutputPath(const std::string& path) {
    std::string dir = ExpandPathConstants(path);
    if (!dir.empty()) dir = IncludeTrailingSlash(dir);
    OutputPath = dir;
    Message(1, "output path set to " + dir);
}

void TCompiler::Compile() {
    // Units start at the declaration level, where nothing is indented; a
    // build that ended inside a function must not shift the next one.
    Indent().clear();
    Data.ReserveCode(SourceText.size());
    // Locals and stack temporaries make about one symbol for every ten bytes
    // of source, and the table keeps only the globals of them: room for most
    // spares the copies of growing, and room not used is never touched.
    constexpr std::size_t kSourceBytesPerSymbol = 16;
    Symbols().Reserve(SourceText.size() / kSourceBytesPerSymbol);
    try {
        CompileUnit();
    } catch (const EScanError& e) {
        // The rest of the text is a comment or a string: nothing is left to
        // read, so the error is reported without skipping to a ";" (which
        // would read the open comment again and raise once more).
        scanFaultReported_ = true;
        Report(e.what(), e.Line(), TSourceLocation::current());
    }
    // An iff unit is only copied and declares nothing, so clearing locals and the size message are
    // skipped.
    if (UnitKind == ukIff) return;
    Symbols().ClearLocals();
    // The size is estimated at 160 bytes per symbol, multiplied in long long so a large count does
    // not overflow int.
    Message(2, "size of SymbolTable: " + std::to_string(static_cast<long long>(Symbols().Count()) * 160) +
                   " uint8s");
}

// unit = ("unit" | "mission" | "sector" | "series" | "project") name ";" declarations | "iff" iff-source-text
void TCompiler::CompileUnit() {
    const std::string first = NextToken();
    HeaderLine = CurrentLine();
    switch (TokenKind()) {
        case tkUnit: UnitKind = ukUnit; break;
        case tkMission:
            // Missions start their name list with two fixed names, sectors and series with one
            // each, units and projects with none.
            UnitKind = ukMission;
            Data.NameList.push_back("_ObjType_DO_NOT_MODIFY");
            Data.NameList.push_back("FLO_Main");
            break;
        case tkSector:
            UnitKind = ukSector;
            Data.NameList.push_back("_ObjType_DO_NOT_MODIFY");
            break;
        case tkSeries:
            UnitKind = ukSeries;
            Data.NameList.push_back("FLO_Main");
            break;
        case tkProject: UnitKind = ukProject; break;
        case tkIff:
            // The rest of an iff unit is IFF source text, copied as it is.
            UnitKind = ukIff;
            // The iff unit's name is only peeked, not consumed, and the whole source, header
            // included, is handed on as IFF text.
            UnitName = PeekToken();
            HeaderLine = CurrentLine();
            Data.SourceText = SourceText;
            Data.AddIffUnit(UnitName, OutputPath, FileIndex, HeaderLine);
            return;
        // Mismatch reports and skips to the next semicolon; unless that halted the build, the
        // header still goes on to read a name.
        default: Mismatch("unit", first); break;
    }
    UnitName = NextToken();
    // The name becomes the output file's name between quotes in the linked text.
    if (!IsStringLiteral(UnitName)) Mismatch("<Identifier>", UnitName);
    ExpectSemicolon();
    CompileDeclarations();
}

void TCompiler::Finish() {
    // Value 0 marks a user function declared without a body or an object never defined; each is
    // reported at its own declaration line.
    for (int i = 0; i < Symbols().Count(); ++i) {
        const TSymbol s = Symbols().RefAt(i);
        if (s.Kind == skUserFunction && s.Value == 0)
            Error("user function " + s.Text + " not implemented", s.Line);
        else if (s.Kind == skObject && s.Value == 0)
            Error("object " + s.Name + " not implemented", s.Line);
    }
    // Only missions and series are optimized; code lines and their origins move into the optimizer
    // and back together, so the two stay paired.
    if (Optimize && (UnitKind == ukMission || UnitKind == ukSeries)) {
        TOptimizer optimizer;
        if (!Quiet) optimizer.OnMessage = OnMessage;
        optimizer.Verbosity = Verbosity;
        optimizer.LoadFromList(std::move(Data.CodeLines), std::move(Data.CodeOrigins));
        optimizer.Run();
        Data.CodeLines = optimizer.TakeList();
        Data.CodeOrigins = optimizer.TakeOrigins();
    }
}

namespace {

// Stands in for a scanner that has read its text to the end: no text, and the
// same line, column and end of text for every token read.
class TEndOfTextScanner : public TScanner {
public:
    explicit TEndOfTextScanner(const TScanner& ended) {
        // The column of the end is the length of a blank line before it.
        StartAt(std::string(static_cast<std::size_t>(std::max(ended.TokenColumn(), 1) - 1), ' '));
        FPos = FTokenStart = FSource.size();
        FLine = ended.Line();
        FLineMarkers = ended.LineMarkers();
        FRaiseFaults = true;
    }
};

}  // namespace

void TCompiler::ReleaseScannerText() {
    // A text that ends in an open comment or string is read again (and fails
    // again) by whatever reads on: it stays.
    if (scanner_->TokenKind() == tkEndOfText && !scanFaultReported_)
        scanner_ = std::make_unique<TEndOfTextScanner>(*scanner_);
}

void TCompiler::ReleaseSymbols() {
    if (symbols_ != ownSymbols_.get()) return;  // a shared table lives on in its owner
    ownSymbols_ = std::make_unique<TSymbolTable>();
    symbols_ = ownSymbols_.get();
}

std::string TCompiler::Link() {
    Message(1, "now linking it all together...");
    TLinkSettings settings;
    settings.UnitKind = UnitKind;
    settings.UnitName = UnitName;
    settings.OutputPath = OutputPath;
    settings.MissionNameId = MissionNameId;
    settings.SectorName = SectorName;
    settings.Background = Background;
    settings.Rooms = rooms_;
    settings.KillBoard = killBoard_;
    // Flags missing from the symbol table link as 0.
    settings.FlagValue = [this](const std::string& flag) -> std::int32_t {
        const TSymbol* s = Symbols().Find(flag);
        return s ? s->Value : 0;
    };
    settings.Error = [this](const std::string& text) { Error(text); };
    settings.Header = {FileIndex, HeaderLine};
    // The code's origins keep the room of the lines before the optimizer,
    // one origin a line: packed into runs, they take a fraction of it while
    // the text is made beside them.
    Data.PackCodeOrigins();
    return Data.Generate(settings);
}

bool TCompiler::LinkedLineOrigin(std::int32_t linkedLine, std::int32_t column, std::string& file, std::int32_t& line,
                                 std::int32_t& sourceColumn) const {
    return Data.LinkedLines.Find(linkedLine, column, file, line, sourceColumn);
}

// ---------------------------------------------------------------------------
// Messages and errors

void TCompiler::Message(int level, const std::string& text, std::int32_t line) {
    // Nothing is passed on without a handler, above the verbosity level or when quiet;
    // kCurrentLine is resolved to the scanner's line at the moment of the call.
    if (!OnMessage || level > Verbosity || Quiet) return;
    if (line == kCurrentLine) line = CurrentLine();
    OnMessage("[" + UnitName + ", " + std::to_string(line) + "] " + text);
}

// Error reports and then skips the rest of the statement; Refuse only reports, so its caller goes
// on parsing the construct it refused.
void TCompiler::Error(const std::string& text, std::int32_t line, TSourceLocation where) {
    Report(text, line, where);
    SkipToSemicolon();
}

void TCompiler::Refuse(const std::string& text, TSourceLocation where) {
    Report(text, kCurrentLine, where);
}

void TCompiler::Report(const std::string& text, std::int32_t line, const TSourceLocation& where) {
    // Line and column go to the last-error place, which nested compilers share; a column is known
    // only for an error at the current token, otherwise it is 0.
    LastErrorLine = line == kCurrentLine ? CurrentLine() : line;
    *lastError_ = TErrorPlace{SourceFileName, LastErrorLine, line == kCurrentLine ? scanner_->TokenColumn() : 0, text, true};
    const std::string raised = "  raised in " + RoutineName(where, "TCompiler") + " (call stack: " +
                               ExtractFileName(where.file_name()) + ":" + std::to_string(where.line()) + ")";
    Diagnose(TSeverity::Error, "ERROR: ", text, line, &raised);
    // With HaltOnError the first error ends the build as an ECompiler; otherwise compiling goes on
    // after the message.
    if (HaltOnError) throw ECompiler(text);
    Message(0, "recovering from error...");
}

void TCompiler::SkipToSemicolon() {
    try {
        for (;;) {
            // The semicolon is peeked, not consumed, so the statement's own ExpectSemicolon can
            // still read it.
            const TTokenKind kind = PeekKind();
            if (kind == tkSemicolon || kind == tkEndOfText) return;
            const std::int32_t before = scanner_->Position();
            NextView();
            if (scanner_->Position() == before) return;  // a scanner that cannot move on
        }
    } catch (const EScanError& e) {
        // Skipping ran into an open comment or string: nothing is left to
        // skip to, and the fault is reported once however often it is met.
        if (std::exchange(scanFaultReported_, true)) return;
        Report(e.what(), e.Line(), TSourceLocation::current());
    }
}

void TCompiler::Hint(const std::string& text, std::int32_t line) { Diagnose(TSeverity::Note, "HINT: ", text, line); }

void TCompiler::Warning(const std::string& text) { Diagnose(TSeverity::Warning, "WARNING: ", text, kCurrentLine); }

void TCompiler::Diagnose(TSeverity severity, const char* prefix, const std::string& text, std::int32_t line,
                         const std::string* second) {
    // Without a diagnostic handler the text goes through Message at level 0, with the raising call
    // site as a second message; Message applies Quiet itself.
    if (!OnDiagnostic) {
        Message(0, prefix + text, line);
        if (second) Message(0, *second, line);
        return;
    }
    if (Quiet) return;
    TDiagnostic d;
    d.Severity = severity;
    // A place only within a unit's own text; messages before it have none.
    if (!SourceFileName.empty() && CurrentLine() > 0) {
        d.File = DiagnosticFileName(SourceFileName);
        d.Line = line == kCurrentLine ? CurrentLine() : line;
        if (line == kCurrentLine) d.Column = scanner_->TokenColumn();
    }
    d.Message = text;
    // The classic text keeps the message format of Message, every line prefixed with unit and
    // line.
    const std::string place = "[" + UnitName + ", " + std::to_string(line == kCurrentLine ? CurrentLine() : line) + "] ";
    d.Classic = place + prefix + text + "\n";
    if (second) d.Classic += place + *second + "\n";
    OnDiagnostic(d);
}

bool TCompiler::NextIsWcp() {
    // Used where a semicolon comes next, to tell whether wcp follows it.
    scanner_->Peek(1);
    return scanner_->TokenKind() == tkWcp;
}

void TCompiler::Expect(std::string_view text, bool exact, TSourceLocation where) {
    const std::string_view token = NextView();
    // exact compares byte for byte; otherwise case is ignored.
    if (exact ? token != text : !SameText(token, text)) Mismatch(text, token, where);
}

std::string TCompiler::DeclaredName(TSourceLocation where) {
    std::string name = NextToken();
    CheckDeclaredName(name, where);
    return name;
}

// Declared names stand unquoted in the generated text, where only an
// identifier reads back as a name.
void TCompiler::CheckDeclaredName(std::string_view name, TSourceLocation where) {
    if (TokenKind() != tkIdentifier) Mismatch("<Identifier>", name, where);
}

void TCompiler::ExpectSemicolon(TSourceLocation where) {
    const std::string_view token = NextView();
    if (TokenKind() != tkSemicolon) Mismatch(";", token, where);
}

void TCompiler::ExpectComma(TSourceLocation where) {
    const std::string_view token = NextView();
    if (TokenKind() != tkComma) Mismatch(",", token, where);
}

void TCompiler::Mismatch(std::string_view expected, std::string_view found,
                         TSourceLocation where) {
    // Trim drops surrounding blanks from the found token before it is quoted.
    Error("expected \"" + std::string(expected) + "\" but found \"" + Trim(found) + "\"", kCurrentLine, where);
}

std::int32_t TCompiler::ToInteger(std::string_view text) {
    // Most numbers are a few decimal digits, which always convert.
    if (!text.empty() && text.size() <= 9 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::int32_t value = 0;
        for (const char c : text) value = value * 10 + (c - '0');
        return value;
    }
    try {
        return StrToIntEx(text);
    } catch (const EConvertError& e) {
        Error(e.what());
        return 0;
    }
}

// constant = ["+" | "-" | "or"] token | string-file-reference
std::string TCompiler::ParseConstant(TConstantMode mode) {
    std::string first = NextToken();
    std::string result = first;
    // A sign or "or" is joined to the following token, so "-" then "2" becomes "-2".
    if (first == "+" || first == "-" || LowerCase(first) == "or") result += NextToken();
    TSymbol symbol;
    // A known name is replaced: a string file by the number of the bracketed string after it, any
    // other symbol by its Text, which for a constant is its value.
    if (Symbols().Lookup(result, symbol)) {
        if (symbol.Kind == skStringFile) {
            result = std::to_string(ParseStringReference(symbol, &first));
        } else {
            result = symbol.Text;
        }
    }
    // The messages quote the first token, which for a string reference ParseStringReference has
    // set to the bracketed key.
    if (mode == TConstantMode::Integer && !TryStrToIntEx(result))
        Error("\"" + first + "\" is not a valid integer value");
    else if (mode == TConstantMode::Float && !TryStrToFloat(result))
        Error("\"" + first + "\" is not a valid floating point value");
    return result;
}

// ---------------------------------------------------------------------------
// Symbols

void TCompiler::AddSymbol(const TSymbol& symbol) {
    // Add returning true is taken as the name already being present.
    if (Symbols().Add(symbol)) Error("identifier \"" + symbol.Name + "\" redeclared");
}

TSymbol TCompiler::NewSymbol(std::string_view name, std::int32_t kind) const {
    TSymbol s;
    // Names are matched upper-cased, while Text keeps the spelling as written.
    s.Name = UpperCase(name);
    s.Text = name;
    s.Kind = kind;
    s.FileIndex = FileIndex;
    s.Line = scanner_->Line();
    return s;
}

TSymbol TCompiler::DeclareVariable(std::string_view name, std::int32_t kind) {
    TSymbol s = NewSymbol(name, kind);
    // The messages are made only when they are passed on: temporaries and
    // locals are declared in every function.
    auto crc = [name] { return HexText(NameHash(name), 8); };
    switch (kind) {
        case skGlobalVariable:
            if (WantsMessage(2)) Message(2, "adding global variable: " + s.Text + ", CRC: " + crc());
            Data.FlagList.push_back(s.Text);
            Data.NameList.push_back(s.Text);
            break;
        case skLocalVariable:
        case skStackTemporary: {
            // The implicit result also stays clear of the temporaries that
            // exist when it is declared.
            const bool clearOfTemporaries = kind == skStackTemporary || s.Name == "RESULT";
            // Locals take v24 upward after the locals already declared; temporaries and RESULT
            // also skip the existing temporaries. With locals x, a and b the first temporary is 24
            // + 3 + 0 = 27, and any register past v31 is refused.
            s.Register = 24 + Symbols().CountKind(skLocalVariable) +
                         (clearOfTemporaries ? Symbols().CountKind(skStackTemporary) : 0);
            if (WantsMessage(2))
                Message(2, std::string(kind == skLocalVariable ? "adding local variable: "
                                                               : "adding stack variable: ") +
                               s.Text + " [reg: " + std::to_string(s.Register) + "]");
            if (s.Register > 31) Error("Expression too complex");
            break;
        }
        case skExternalVariable:
            Message(1, "adding external variable: " + s.Text + ", CRC: " + crc());
            Message(1, "   don't forget to declare it in series!");
            break;
        case skStaticVariable: {
            const std::string written = s.Text;
            // A static is named after its function, so statics of one name in two functions get
            // different flags.
            s.Text = "__" + CurrentFunction + "_" + written;
            if (WantsMessage(2))
                Message(2, "adding static variable: Symbol:" + written + ", Name: " + s.Name + ", CRC: " + crc());
            Data.FlagList.push_back(s.Text);
            Data.NameList.push_back(s.Text);
            break;
        }
        default:
            Error("FATAL - variable \"" + s.Text + "\" has unknown scope (" + std::to_string(kind) +
                  "). Don't know what do do with it. - This should never happen!");
            break;
    }
    // Unless an error above halted the build, the symbol is added anyway.
    AddSymbol(s);
    return s;
}

void TCompiler::DeclareParameter(std::string_view name) {
    TSymbol s;
    s.Name = UpperCase(name);
    s.Text = name;
    s.Kind = skParameter;
    // Parameters fill v16 upward in order: the first is v16, the second v17.
    s.Register = 16 + Symbols().CountKind(skParameter);
    if (WantsMessage(3))
        Message(3, "adding pass variable: " + s.Text + " [reg: " + std::to_string(s.Register) + "]");
    AddSymbol(s);
}

void TCompiler::DeclareConstant(const std::string& name, const std::string& value, std::int32_t kind) {
    TSymbol s = NewSymbol(name, kind);
    // A constant's Text holds its value text, which ParseConstant puts wherever the name appears.
    s.Text = value;
    const int level = kind == skGlobalConstant ? 3 : 2;
    if (WantsMessage(level))
        Message(level, (kind == skGlobalConstant ? "adding global const " : "adding local const ") + name +
                           " with value " + value);
    AddSymbol(s);
}

// ---------------------------------------------------------------------------
// Declarations

// declarations = { const-section | var-section | external-section | function | object | objective | directive }
void TCompiler::CompileDeclarations() {
    while (!AtEnd()) {
        // The position is recorded so a declaration that consumed nothing is forced one token on,
        // letting the loop reach the end of text.
        const std::int32_t before = scanner_->Position();
        const std::string_view token = PeekToken();
        const TTokenKind kind = PeekKind();
        const bool sectorOrProject = UnitKind == ukSector || UnitKind == ukProject;
        switch (kind) {
            case tkConst: CompileConstants(skGlobalConstant); break;
            case tkVar:
                // Refuse reports without skipping, so the section is still compiled and its names
                // declared.
                if (sectorOrProject) Refuse("global vars not allowed in PROJECT and SECTOR");
                CompileVariables(skGlobalVariable);
                break;
            case tkExternal:
                if (sectorOrProject) Refuse("external vars not allowed in PROJECT and SECTOR");
                CompileVariables(skExternalVariable);
                break;
            case tkFunction:
                if (UnitKind == ukSector) Refuse("function not allowed in SECTOR");
                CompileFunction();
                break;
            case tkObject: CompileObject(); break;
            case tkObjective:
                if (UnitKind == ukSector || UnitKind == ukSeries || UnitKind == ukProject)
                    Refuse("objectives not allowed in PROJET, SECTOR and SERIES");
                CompileObjective();
                break;
            case tkProperty:
                NextView();
                Error("Property not supported!");
                break;
            default:
                // ENUM and the token after it are skipped.
                if (token == "ENUM") {
                    NextView();
                    NextView();
                } else if (token == "#") {
                    CompileDirective();
                } else {
                    NextView();
                    Mismatch("<Declaration>", token);
                }
                break;
        }
        if (scanner_->Position() == before) NextView();  // never stand still
    }
}

// var-section = ("var" | "external") ["static"] name ["=" constant] { "," ["static"] name ["=" constant] } ";"
void TCompiler::CompileVariables(std::int32_t scope) {
    NextView();  // var / external
    for (;;) {
        std::string_view name = NextView();
        bool isStatic = false;
        // An optional static precedes each name.
        if (SameText(name, "static")) {
            isStatic = true;
            name = NextView();
        }
        CheckDeclaredName(name);
        if (isStatic && scope != skLocalVariable) Error("Only local variables can be static!");
        // static is honoured only for locals; elsewhere it is reported and the variable keeps the
        // section's kind.
        const std::int32_t kind = isStatic && scope == skLocalVariable ? skStaticVariable : scope;
        DeclareVariable(name, kind);
        // The record just stored is the last one, even after a redeclaration.
        const int index = Symbols().Count() - 1;
        if (PeekToken() != "=" || PeekKind() != tkOperator) {
            // A local without initializer is marked kUninitialized; every other kind defaults to
            // 0.
            Symbols().RefAt(index).Value = kind == skLocalVariable ? kUninitialized : 0;
        } else {
            if (kind == skExternalVariable) Error("external variables cannot be initialized");
            if (kind == skStaticVariable) Error("static variables are always initialized to 0");
            // After a recovered error the value has been skipped already.
            if (PeekToken() == "=") {
                NextView();
                const std::string value = ParseConstant(TConstantMode::Integer);
                // A value ParseConstant already reported as no integer stores 0.
                Symbols().RefAt(index).Value = TryStrToIntEx(value).value_or(0);
            }
        }
        if (PeekKind() != tkComma) break;
        NextView();
    }
    ExpectSemicolon();
}

// const-section = "const" name "=" constant { "," name "=" constant } ";"
void TCompiler::CompileConstants(std::int32_t kind) {
    NextView();  // const
    for (;;) {
        const std::string name = DeclaredName();
        // The = must match exactly.
        Expect("=", true);
        const std::string value = ParseConstant(TConstantMode::AnyText);
        DeclareConstant(name, value, kind);
        if (PeekKind() != tkComma) break;
        NextView();
    }
    ExpectSemicolon();
}

// function = "function" name ["(" [name { "," name }] ")"] ";" ["wcp" ";" | "forward" ";" | function-body ";"]
void TCompiler::CompileFunction() {
    NextView();  // function
    // Each function starts with no locals, an empty evaluation stack and no loops to break from.
    Symbols().ClearLocals();
    StackDepth = 0;
    BreakTargets.clear();
    const std::string name = DeclaredName();
    CurrentFunction = name;
    const std::int32_t line = CurrentLine();
    int params = 0;
    if (PeekKind() == tkOpenParen) {
        NextView();
        if (PeekKind() != tkCloseParen) {
            for (;;) {
                DeclareParameter(DeclaredName());
                ++params;
                const TTokenKind next = PeekKind();
                // End of text also ends the list, so a truncated header cannot loop.
                if (next == tkCloseParen || next == tkEndOfText) break;
                ExpectComma();
                if (AtEnd()) break;
            }
        }
        Expect(")", true);
    }
    // A user function's parameters live in v16 to v23, below its locals.
    if (params > kMaxUserParameters && !(PeekKind() == tkSemicolon && NextIsWcp()))
        Error("too many parameters for function " + name + " (at most " +
              std::to_string(kMaxUserParameters) + ")");
    ExpectSemicolon();

    TSymbol function = NewSymbol(name, skUserFunction);
    function.ParamCount = params;
    // The symbol's line is the name's line, taken before the parameter list was read.
    function.Line = line;
    const TTokenKind next = PeekKind();
    if (next == tkWcp) {
        NextView();
        function.Kind = skWcpFunction;
        // Value 1 marks a function as implemented; wcp functions count as implemented at once,
        // forward ones stay at 0 until a body follows.
        function.Value = 1;
        AddSymbol(function);
        Message(3, "adding WCP function " + name);
        ExpectSemicolon();
        return;
    }
    if (next == tkForward) {
        NextView();
        AddSymbol(function);
        Message(1, "adding USER function forward declaration: " + name);
        ExpectSemicolon();
        return;
    }
    Data.NameList.push_back(name);
    const int previous = Symbols().IndexOf(function.Name);
    // An earlier forward record is replaced by this one; a second body or a different parameter
    // count is reported, and unless that halted the build the old record is removed anyway.
    if (previous >= 0 && Symbols().RefAt(previous).Kind == skUserFunction) {
        const TSymbol declared = Symbols().RefAt(previous);
        if (declared.Value == 1) Error("function \"" + name + "\" already implemented");
        if (declared.ParamCount != params) Error("parameter list differs from previous declaration");
        Symbols().Remove(function.Name);
    }
    const TTokenKind start = PeekKind();
    // Only var, const or begin start a body; anything else leaves the function declared but
    // unimplemented, which Finish reports.
    if (start == tkVar || start == tkConst || start == tkBegin) {
        function.Value = 1;
        AddSymbol(function);
        // The FUNC line with the parameter count opens the function's listing, and
        // CompileFunctionBody writes the rest.
        Emit("FUNC ", name, " ", std::to_string(params));
        CompileFunctionBody();
        ExpectSemicolon();
    } else {
        AddSymbol(function);
        Message(2, "adding USER function forward declaration: " + name);
    }
}

// ---------------------------------------------------------------------------
// Includes

bool TCompiler::ResolveInclude(const std::string& name, const std::string& what, std::string& file,
                               std::string& key) {
    // The search runs before the included check, so an include already seen returns false without
    // error even when the file cannot be found any more.
    const bool found = ResolveFile(file, SearchPath, false);
    // The key is the upper-cased file name without directory, so one file reached through two
    // directories counts once.
    key = UpperCase(ExtractFileName(file));
    if (IncludedFiles().Contains(key)) {
        Message(1, name + " already included");
        return false;
    }
    Message(1, "Including " + what + " " + name);
    if (!found) {
        Error("could not include " + what + " " + name + " - was not found!");
        return false;
    }
    return true;
}

bool TCompiler::MayNestUnit() {
    if (UnitNesting < kMaxUnitNesting) return true;
    Error("nesting too deep (at most " + std::to_string(kMaxUnitNesting) + " levels of included units and #FILE builds)");
    return false;
}

void TCompiler::IncludeUnit(const std::string& name) {
    std::string file = name + ".pas";
    std::string key;
    if (!MayNestUnit() || !ResolveInclude(name, "file", file, key)) return;
    // The key is recorded before the nested compile, so a unit that includes itself, directly or
    // through others, is met as already included.
    IncludedFiles().Add(key);
    std::string text;
    // A ReadUnitText hook, when set and successful, supplies the text; otherwise the file is read
    // from disk.
    if (!ReadUnitText || !ReadUnitText(file, text)) text = ReadFileBytes(file);
    if (Files) Files->AddInput(file);

    // The nested compiler shares this one's symbols, lists and included files, and below also its
    // loop-label counts and last-error place, so labels stay distinct across units and the outer
    // unit sees the last error.
    TCompiler nested(symbols_, rooms_, defines_, killBoard_, includedFiles_);
    nested.loopLabels_ = loopLabels_;
    nested.lastError_ = lastError_;
    nested.Options() = Options();
    nested.UnitNesting = UnitNesting + 1;
    // An included unit is read with line markers whatever this unit's setting.
    nested.LineMarkers = true;
    nested.SetSource(std::move(text));
    nested.SetFileName(file);
    nested.Compile();

    auto append = [](TStringList& to, TStringList& from) {
        to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    };
    // Each origin list is first brought to its line count, so after appending origin n still
    // stands beside line n.
    SyncOrigins(Data.CodeOrigins, Data.CodeLines.size());
    SyncOrigins(Data.ObjectOrigins, Data.ObjectLines.size());
    SyncOrigins(Data.ExtraOrigins, Data.ExtraText.size());
    SyncOrigins(nested.Data.CodeOrigins, nested.Data.CodeLines.size());
    SyncOrigins(nested.Data.ObjectOrigins, nested.Data.ObjectLines.size());
    SyncOrigins(nested.Data.ExtraOrigins, nested.Data.ExtraText.size());
    Data.CodeOrigins.insert(Data.CodeOrigins.end(), nested.Data.CodeOrigins.begin(), nested.Data.CodeOrigins.end());
    Data.ObjectOrigins.insert(Data.ObjectOrigins.end(), nested.Data.ObjectOrigins.begin(),
                              nested.Data.ObjectOrigins.end());
    Data.ExtraOrigins.insert(Data.ExtraOrigins.end(), nested.Data.ExtraOrigins.begin(), nested.Data.ExtraOrigins.end());
    // CodeLines has its own Append; the other lists have their elements moved.
    Data.CodeLines.Append(nested.Data.CodeLines);
    append(Data.NameList, nested.Data.NameList);
    append(Data.FlagList, nested.Data.FlagList);
    append(Data.ObjectLines, nested.Data.ObjectLines);
    append(Data.ExtraText, nested.Data.ExtraText);
}

void TCompiler::IncludeStrings(const std::string& name) {
    std::string file = name + ".eng";
    std::string key;
    if (!ResolveInclude(name, "string file", file, key)) return;
    auto strings = std::make_shared<TIffStringList>();
    strings->LoadFromFile(file);
    if (Files) Files->AddInput(file);
    IncludedFiles().Add(key, std::move(strings));
    // The string file is named in source by its file name without extension, while Text keeps the
    // full path for the IncludedFiles lookup.
    TSymbol s = NewSymbol(ChangeFileExt(ExtractFileName(file), ""), skStringFile);
    s.Text = file;
    AddSymbol(s);
}

std::int32_t TCompiler::ParseStringReference(const TSymbol& file, std::string* key) {
    Expect("[", true);
    const std::string text = NextToken();
    if (key) *key = text;
    Expect("]", true);
    // The lookup key is built as in ResolveInclude.
    const TIffStringList* strings = IncludedFiles().Strings(UpperCase(ExtractFileName(file.Text)));
    if (!strings) {
        Error("FATAL - strings (" + file.Text +
              ") in symbol table but not in used units. - This should never happen!");
        return -1;
    }
    std::int32_t number;
    // A trailing * asks FindString for the text before it; otherwise the exact entry is looked up.
    if (!text.empty() && text.back() == '*') {
        number = FindString(*strings, text.substr(0, text.size() - 1));
        Message(1, "loading substring \"" + text + "\" from " + file.Text + ": string #" +
                       std::to_string(number));
    } else {
        number = strings->IndexOf(text);
        Message(1, "loading string \"" + text + "\" from " + file.Text + ": string #" +
                       std::to_string(number));
    }
    // A negative number means not found; it is reported and still returned.
    if (number < 0)
        Error(text + " was not found in \"" + file.Text +
              "\" and adding strings is not supported and this message is pretty long");
    return number;
}

}  // namespace vexmar
