// Conditional compilation and the `#` commands of a unit. Directives are not a
// pass of their own: the compiler meets "#" at fixed points of its grammar and
// hands it to the routines below.
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "compiler/DepFile.h"
#include "compiler/build.h"
#include "compiler/comp.h"
#include "compiler/common.h"
#include "compiler/special_path.h"
#include "iffsource/IffTextWriter.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Util.h"

namespace vexmar {

namespace {

bool IsConditionalWord(std::string_view word) {
    return word == "DEFINE" || word == "UNDEF" || word == "IFDEF" || word == "IFNDEF" || word == "ELSE" ||
           word == "ENDIF";
}

bool IsDefined(TCompiler& c, const std::string& name) {
    return std::any_of(c.Defines().begin(), c.Defines().end(),
                       [&](const std::string& d) { return SameText(d, name); });
}

void CloseConditional(TCompiler& c) {
    c.IfdefState = csNone;
    c.IfdefElse = false;
}

// Consumes tokens, reporting each one, until "#" and `ENDIF` (or, with
// stopAtElse, `ELSE`) and reads those two. Returns the word met, or an empty
// text when the source ended first.
std::string SkipPart(TCompiler& c, const std::string& label, bool stopAtElse) {
    TScanner& scanner = c.Scanner();
    while (!c.AtEnd()) {
        if (c.PeekToken() == "#") {
            const std::string word = UpperCase(scanner.Peek(1));
            if (word == "ENDIF" || (stopAtElse && word == "ELSE")) {
                c.NextView();
                c.NextView();
                return word;
            }
        }
        const std::int32_t before = scanner.Position();
        const std::string token = c.NextToken();
        c.Message(2, label + " skipped: \"" + token + "\"");
        if (scanner.Position() == before) break;  // a scanner that cannot move on
    }
    return {};
}

// A skipped part that runs to the end of the source is closed there.
void MissingEndif(TCompiler& c, std::int32_t openedAt) {
    CloseConditional(c);
    c.Error("missing #ENDIF", openedAt);
}

// conditional = "define" name | "undef" name | ("ifdef" | "ifndef") name | "else" | "endif"
// "#" and the upper-cased directive word have been read.
void Conditional(TCompiler& c, const std::string& word) {
    const std::int32_t line = c.CurrentLine();
    if (word == "DEFINE") {
        c.Defines().push_back(UpperCase(c.NextToken()));
    } else if (word == "UNDEF") {
        auto& defines = c.Defines();
        const std::string name = c.NextToken();
        auto it = std::find_if(defines.begin(), defines.end(), [&](const std::string& d) { return SameText(d, name); });
        if (it != defines.end()) defines.erase(it);
    } else if (word == "IFDEF" || word == "IFNDEF") {
        const std::string name = c.NextToken();
        if (c.IfdefState != csNone) c.Error("Nested #IfDefs aren't allowed");
        const bool defined = IsDefined(c, name);
        c.IfdefState = defined ? csTakenPart : csSkippedPart;
        if (defined == (word == "IFDEF")) return;
        const std::string stop = SkipPart(c, "Ifdef", true);
        if (stop == "ENDIF") CloseConditional(c);
        else if (stop.empty()) MissingEndif(c, line);
        // After #ELSE the else part is compiled and the conditional stays open.
    } else if (word == "ELSE") {
        // The taken part has ended: the else part is skipped.
        if (c.IfdefState == csNone) c.Error("#Else without #Ifdef");
        c.IfdefElse = true;
        if (SkipPart(c, "Ifdef_else", false).empty()) MissingEndif(c, line);
        CloseConditional(c);
    } else {  // ENDIF
        if (c.IfdefState == csNone && !c.IfdefElse) c.Error("#Endif without #Ifdef");
        CloseConditional(c);
    }
}

// The file a path names, for telling whether two names are the same file.
std::string FileIdentity(const std::string& path) {
    const std::string onDisk = ResolveExisting(path).value_or(NormalizeSeparators(path));
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(onDisk, ec);
    return ec ? onDisk : canonical.string();
}

// The files of the compilers on this thread that are running an `#INCLUDE`
// or `#FILE` command, outermost first: the chain of units above the one
// being compiled. A `#FILE` build of one of them would never end.
std::vector<std::string>& FilesBeingCompiled() {
    thread_local std::vector<std::string> files;
    return files;
}

class TCompilingFile {
public:
    explicit TCompilingFile(const TCompiler& c) { FilesBeingCompiled().push_back(FileIdentity(c.SourceFileName)); }
    ~TCompilingFile() { FilesBeingCompiled().pop_back(); }
    TCompilingFile(const TCompilingFile&) = delete;
    TCompilingFile& operator=(const TCompilingFile&) = delete;
};

// ---------------------------------------------------------------------------
// Commands. Each routine starts after the command word.

// value { "," value }: add reads one value each time.
template <typename Add>
void ReadList(TCompiler& c, Add add) {
    for (;;) {
        add();
        if (c.PeekKind() != tkComma) return;
        c.NextView();
    }
}

// "( path ) ;" with the path as one token.
std::string ReadPathArgument(TCompiler& c) {
    c.Expect("(", true);
    const std::string path = c.NextToken();
    c.Expect(")", true);
    return path;
}

void CmdAddToSearchPath(TCompiler& c) {
    const std::string path = ReadPathArgument(c);
    c.AddSearchPath(path);
    c.ExpectSemicolon();
}

void CmdSetOutputPath(TCompiler& c) {
    const std::string path = ReadPathArgument(c);
    c.SetOutputPath(path);
    c.ExpectSemicolon();
}

// A value that the linked text writes between quotes, where it has no escapes:
// one that cannot stand there is refused here, at its line.
std::string QuotedValue(TCompiler& c) {
    std::string value = c.ParseConstant(TConstantMode::AnyText);
    if (IsStringLiteral(value)) return value;
    c.Mismatch("<string value>", value);
    return {};
}

void CmdName(TCompiler& c) {
    c.Expect(":", true);
    const std::string value = c.ParseConstant(TConstantMode::AnyText);
    // A plain integer: the binary notation and -1 (no name) are not taken.
    const std::optional<std::int32_t> number =
        value.find('%') == std::string::npos ? TryStrToIntEx(value) : std::nullopt;
    if (!number || *number == -1) c.Mismatch("<integer value>", value);
    else c.MissionNameId = *number;
    c.ExpectSemicolon();
}

void CmdSector(TCompiler& c) {
    c.Expect(":", true);
    c.SectorName = QuotedValue(c);
    c.ExpectSemicolon();
}

void CmdBackground(TCompiler& c) {
    c.Expect(":", true);
    if (auto number = TryStrToIntEx(c.ParseConstant(TConstantMode::Integer))) c.Background = *number;
    c.ExpectSemicolon();
}

void CmdInclude(TCompiler& c) {
    TCompilingFile compiling(c);
    ReadList(c, [&] { c.IncludeUnit(c.NextToken()); });
    c.ExpectSemicolon();
}

void CmdStrings(TCompiler& c) {
    ReadList(c, [&] { c.IncludeStrings(c.NextToken()); });
    c.ExpectSemicolon();
}

void CmdAddPathConstant(TCompiler& c) {
    c.Expect("(", true);
    const std::string name = c.ParseConstant(TConstantMode::AnyText);
    c.ExpectComma();
    const std::string path = c.ParseConstant(TConstantMode::AnyText);
    c.Expect(")", true);
    // Checked as written: constants in it are not expanded.
    if (!DirectoryExists(path)) c.Error("Path to add does not exists (" + path + ")");
    else AddPathConstant(name, path);
    c.ExpectSemicolon();
}

void CmdSetKillBoard(TCompiler& c) {
    c.Expect("(", true);
    c.KillBoard().clear();
    // Stored in decimal, which the IFF source reads whatever notation was used.
    ReadList(c, [&] {
        if (auto number = TryStrToIntEx(c.ParseConstant(TConstantMode::Integer))) c.KillBoard().push_back(std::to_string(*number));
    });
    c.Expect(")", true);
    c.ExpectSemicolon();
}

void CmdSetRooms(TCompiler& c) {
    c.Expect("(", true);
    c.Rooms().clear();
    ReadList(c, [&] { c.Rooms().push_back(QuotedValue(c)); });
    c.Expect(")", true);
    c.ExpectSemicolon();
}

void CmdGfProc(TCompiler& c) {
    c.Expect(":", true);
    c.Data.GfProc = QuotedValue(c);
    c.Hint(c.Data.GfProc);
    c.ExpectSemicolon();
}

void CmdMainProc(TCompiler& c) {
    c.Expect(":", true);
    c.Data.MainProc = QuotedValue(c);
    c.Hint(c.Data.MainProc);
    c.ExpectSemicolon();
}

void CmdHint(TCompiler& c) {
    c.Expect("(", true);
    const std::string text = c.ParseConstant(TConstantMode::AnyText);
    c.Expect(")", true);
    c.Hint(text);
    c.ExpectSemicolon();
}

void CmdError(TCompiler& c) {
    c.Expect("(", true);
    const std::string text = c.ParseConstant(TConstantMode::AnyText);
    c.Expect(")", true);
    c.Error(text);
    c.ExpectSemicolon();
}

// One file of a `#FILE` command: a complete build of its own whose outputs
// are written now, before the current unit's.
void BuildFile(TCompiler& c, std::string name) {
    if (!c.MayNestUnit()) return;
    const bool found = ResolveFile(name, c.SearchPath, true);
    c.Message(1, "compiling file " + name);
    if (!found) {
        c.Error("could not compile file " + name + " - was not found!");
        return;
    }
    const auto& compiling = FilesBeingCompiled();
    if (std::find(compiling.begin(), compiling.end(), FileIdentity(name)) != compiling.end()) {
        c.Error("could not compile file " + name + " - it is already being compiled!");
        return;
    }
    const std::string dir = ExtractFilePath(name.starts_with("/") ? name : CurrentDir() + name);

    TBuildRequest r;
    r.Options = c.Options();
    r.Options.UnitNesting = c.UnitNesting + 1;
    // The file is read with line markers whatever this unit's setting.
    r.Options.LineMarkers = true;
    if (c.Files) c.Files->AddInput(name);
    r.Defines = c.Defines();
    r.BeforeSource = [&c, &dir](TCompiler& nested) {
        nested.AddSearchPath(dir);
        nested.SetOutputPath(c.OutputPath);
    };
    r.SourceText = ReadFileBytes(name);
    r.FileName = name;
    r.Stage = TBuildStage::Outputs;
    r.KeepLinkedText = false;
    // A file built without halting on errors is written all the same.
    r.LinkAfterErrors = true;
    // With diagnostics taken as such, the IFF stage's error reaches the owner
    // as the exception, with its source place; its lines are not repeated.
    r.OnIffMessage = [&c](int kind, const std::string& text) {
        if (!c.OnDiagnostic) c.Message(kind, text);
    };
    r.OnOutput = [&c, &name](const std::string& stream, const std::string& outputName) {
        SaveOutputFile(outputName, stream, name);
        c.Message(0, "** " + outputName + " ** (" + FormatThousands(stream.size()) + " bytes)");
    };
    const TBuildResult result = BuildAndRelease(std::move(r));
    if (result.Failure) std::rethrow_exception(result.Failure);
}

void CmdFile(TCompiler& c) {
    TCompilingFile compiling(c);
    // A quiet compilation or one in memory only reads the names: nothing is built.
    ReadList(c, [&] {
        std::string name = c.NextToken();
        if (!c.Quiet && !c.InMemory) BuildFile(c, std::move(name));
    });
    c.ExpectSemicolon();
}

struct TCommand {
    std::string_view Word;
    void (*Run)(TCompiler&);
};

constexpr TCommand kCommands[] = {
    {"ADDTOSEARCHPATH", CmdAddToSearchPath},
    {"SETOUTPUTPATH", CmdSetOutputPath},
    {"NAME", CmdName},
    {"SECTOR", CmdSector},
    {"BACKGROUND", CmdBackground},
    {"INCLUDE", CmdInclude},
    {"STRINGS", CmdStrings},
    {"ADDPATHCONSTANT", CmdAddPathConstant},
    {"SETKILLBOARD", CmdSetKillBoard},
    {"SETROOMS", CmdSetRooms},
    {"GFPROC", CmdGfProc},
    {"MAINPROC", CmdMainProc},
    {"FILE", CmdFile},
    {"HINT", CmdHint},
    {"ERROR", CmdError},
};

// An unknown command is only a hint: the rest of it, up to its ";", is dropped.
void UnknownCommand(TCompiler& c, const std::string& word) {
    c.Hint(word + " is not a valid command");
    TScanner& scanner = c.Scanner();
    while (!c.AtEnd()) {
        const std::int32_t before = scanner.Position();
        c.NextView();
        if (c.TokenKind() == tkSemicolon || scanner.Position() == before) return;
    }
}

}  // namespace

// directive = "#" (conditional | command-word { argument } ";")
void TCompiler::CompileDirective() {
    NextToken();  // #
    const std::string word = UpperCase(NextToken());
    if (IsConditionalWord(word)) return Conditional(*this, word);
    for (const TCommand& command : kCommands)
        if (command.Word == word) return command.Run(*this);
    UnknownCommand(*this, word);
}

bool TCompiler::DirectivePoint() {
    if (PeekToken() != "#") return false;
    const std::string word = UpperCase(scanner_->Peek(1));
    PeekKind();  // the token kind is left at the next token's again
    if (!IsConditionalWord(word)) return false;
    NextToken();
    NextToken();
    Conditional(*this, word);
    return true;
}

}  // namespace vexmar
