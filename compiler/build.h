// One build of a unit, shared by the console compiler, the `#FILE` command,
// the IDE's compile and its symbol scan: BuildUnit compiles the source text,
// links it and, when asked, hands the linked text to the second stage, where
// it is saved as the temporary file "_vexmar.txt" and the IFF source compiler
// turns it into binary files.
//
// A quiet build in memory (an editor's check on every keystroke) writes
// nothing and prints nothing:
//     TBuildRequest r;
//     r.SourceText = text;
//     r.FileName = fileName;
//     r.SearchDirs = {ExtractFilePath(fileName), "$compiler$\\lib"};
//     r.Options.InMemory = true;      // no `#FILE` builds, no temporary text, no outputs
//     r.Options.HaltOnError = false;  // go on after an error, to find them all
//     r.Options.OnDiagnostic = ...;   // collect them (Options.Quiet would drop them)
//     TBuildResult result = BuildUnit(r);  // LinkedText, Symbols, SearchPath, Error
// Leave OnMessage unset for no progress lines; Stage Symbols stops before the
// end-of-unit checks and the link, as a symbol scan does.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compiler/comp.h"
#include "iffsource/IffCompiler.h"

namespace vexmar {

// Full name of the temporary file in the private temporary directory.
std::string TempIffSourceName();

// Saves `text` (CR LF line ends) as the temporary file and compiles it,
// holding the build lock on the file from writing it until the IFF source
// compiler has finished, so that simultaneous builds run one after another.
// Errors of the IFF source compiler pass through as EIffCompiler.
// `onInput`, when given, is told every file that a `file` value copies.
void CompileLinkedText(const std::string& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput,
                       const std::function<void(const std::string&)>& onInput = {});
// As above, taking the text over: it is freed once the IFF source compiler
// holds its own prepared copy.
void CompileLinkedText(std::string&& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput,
                       const std::function<void(const std::string&)>& onInput = {});

// CompileLinkedText for the text that `unit` linked: an error of the IFF
// source compiler is raised with the source place of its line filled in, and
// when the unit records its build's files, every output is recorded.
void CompileLinkedUnit(TCompiler& unit, const std::string& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput);
void CompileLinkedUnit(TCompiler& unit, std::string&& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput);

// How far a build goes.
enum class TBuildStage : std::uint8_t {
    Symbols,     // compile only: the symbol table and the search path
    LinkedText,  // and the end-of-unit checks and the link, in memory
    Outputs,     // and the second stage, which writes the output files
};

struct TBuildRequest {
    TCompilerOptions Options;
    std::string SourceText;  // the unit's text, as read
    std::string FileName;    // as messages, places and line origins name it
    // The defines the unit starts with; the standard ones when not given.
    std::optional<TStringList> Defines;
    // Called with the new compiler before its source is set: directories
    // added and an output path set here are reported before the unit starts.
    std::function<void(TCompiler&)> BeforeSource;
    // Directories added to the search path (with their messages) once the
    // source is set, after those of Options.SearchPath.
    std::vector<std::string> SearchDirs;
    TBuildStage Stage = TBuildStage::LinkedText;
    // Without HaltOnError, a unit that reported errors is not linked unless
    // this is set (then it goes on as far as Stage says, as `#FILE` builds do).
    bool LinkAfterErrors = false;
    // Stage Outputs: the IFF source compiler's lines and the files it made.
    TIffCompiler::TMessageProc OnIffMessage;
    TIffCompiler::TOutputProc OnOutput;
    // Stage Outputs: when cleared, the linked text is freed once the IFF stage
    // has read it, and LinkedText comes back empty (a build that only writes
    // its outputs holds less at once).
    bool KeepLinkedText = true;
    // When cleared, the symbol table is freed once the unit is linked, and
    // Symbols comes back null.
    bool KeepSymbols = true;
};

struct TBuildResult {
    // Compiled as far as asked, and the unit itself reported no error.
    bool Success = false;
    std::string LinkedText;  // empty before the link
    TLinkedLineMap LineMap;  // the source place of every linked line
    // The symbol table and search path as the build left them, also after a
    // failure; no table when no compiler could be made or the request did not
    // keep it.
    std::unique_ptr<TSymbolTable> Symbols;
    std::vector<std::string> SearchPath;
    // The line of the unit's own last error (-1 none), which an editor of
    // the unit marks.
    std::int32_t UnitErrorLine = -1;
    // The last error: one the compiler reported (in this unit or one it
    // includes), or the failure that ended the build; for an error of the
    // second stage, the source place of its line when known, else its place
    // in the temporary text.
    std::optional<TErrorPlace> Error;
    // The exception that ended the build, for callers that report by its type.
    std::exception_ptr Failure;
};

// Runs one build. Errors never escape: they end the build and are described
// by the result.
TBuildResult BuildUnit(const TBuildRequest& request);
// BuildUnit taking the request over: its source text is freed as soon as the
// compiler holds its own copy.
TBuildResult BuildAndRelease(TBuildRequest&& request);

// Saves an output file (creating or replacing it as a whole). An output that
// is the build's own source file (`source`, when given) is refused with
// EPlatform instead.
void SaveOutputFile(const std::string& fileName, const std::string& stream, const std::string& source = "");
// Raises EPlatform when the output file is the source file.
void RefuseOverwritingSource(const std::string& output, const std::string& source);
// Raises EPlatform unless the output directory (found in any letter case, as
// SaveOutputFile finds it) exists and may be written, so that a build does
// not end in a write failure after its work is done.
void CheckOutputDirectory(const std::string& dir);

}  // namespace vexmar
