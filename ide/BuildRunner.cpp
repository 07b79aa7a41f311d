/*
 * Runs the IDE's Compile and Build Iff commands over the host, editor and build services. Compile
 * reads the compiler settings, builds the editor's trimmed text and, on success, puts the linked
 * IFF text into the host's view, stores it with its line origins in the shared LastLinked and
 * hands the symbols to the editor. BuildIff feeds the view's text to the IFF source compiler and
 * writes each output it hands over. When that compiler throws, TraceIffError maps the error
 * through LastLinked back to a source line before the exception goes on. TBusy brackets both
 * commands, so the busy state is cleared on every exit, exceptions included.
 */
#include "ide/BuildRunner.h"

#include "compiler/SymbolTable.h"
#include "compiler/build.h"
#include "ide/DecodedPage.h"
#include "ide/IdeRules.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace vexmar {
namespace {

// The hourglass for the lifetime of a command, whatever happens.
class TBusy {
public:
    // The destructor clears the busy state even when an exception leaves the command; copying is
    // deleted so that only one object ever clears it.
    explicit TBusy(IBuildHost& host) : host_(host) { host_.SetBusy(true); }
    ~TBusy() { host_.SetBusy(false); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    IBuildHost& host_;
};

// The text of the exception a build ended with.
std::string WhatOf(const std::exception_ptr& failure) {
    // Rethrowing is the only way to reach the exception held by an exception_ptr. The pointer must
    // not be null, which is why Compile checks result.Failure first.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

TBuildRunner::TBuildRunner(IBuildHost& host, TBuildServices services, std::string settingsFile)
    : host_(host), services_(std::move(services)), settingsFile_(std::move(settingsFile)) {}

TBuildRequest TBuildRunner::CompileRequest(const IBuildEditor& editor) const {
    // The settings are read again on each compile. A bad value raises (verbosity=256 gives "Range
    // check error"), and Compile reports it.
    const TCompileSettings settings = ReadCompileSettings(TIniFile(settingsFile_));
    TBuildRequest r;
    r.Options.Optimize = settings.Optimize;
    r.Options.HaltOnError = settings.HaltOnError;
    r.Options.Verbosity = settings.Verbosity;
    // Build messages go to the output window as they arrive; the handler captures this, so the
    // request must not outlive the runner.
    r.Options.OnMessage = [this](const std::string& line) { host_.AppendOutput(line); };
    // Blanks around the text are dropped: "  \r\nmission m;\r\n \t" is built as "mission m;".
    r.SourceText = TrimBlanks(editor.Text());
    r.SearchDirs = {ExtractFilePath(editor.FileName()), "$compiler$\\lib"};
    r.FileName = editor.FileName();
    r.Stage = TBuildStage::LinkedText;
    return r;
}

// The host and editor calls keep this order: busy, save if AutoSave, show, clear, unmark, and
// finally idle.
bool TBuildRunner::Compile(IBuildEditor& editor) {
    TBusy busy(host_);
    if (editor.AutoSave()) editor.Save();
    host_.ShowOutput();
    host_.ClearOutput();
    editor.ClearErrorLine();
    TBuildResult result;
    // CompileRequest runs inside the try so that settings errors are reported the same way as
    // build exceptions, leaving the view and symbols as they were.
    try {
        result = services_.Build(CompileRequest(editor));
    } catch (const std::exception& e) {
        host_.AppendOutput(e.what());
        return false;
    }
    // Without HaltOnError the errors were reported and skipped: such a unit
    // is not linked and the compile has failed. The compiler's own errors
    // were reported as it found them.
    if (!result.Success) {
        // An error the compiler already reported through OnMessage is not printed a second time;
        // any other failure adds its text.
        if (result.Failure && !(result.Error && result.Error->Reported)) host_.AppendOutput(WhatOf(result.Failure));
        if (result.UnitErrorLine > 0) editor.ShowErrorLine(result.UnitErrorLine);
        return false;
    }
    // The view and LastLinked change only on success, so LastLinked always holds the text of a
    // successful compile and its origins.
    host_.SetIffText(result.LinkedText);
    if (services_.LastLinked) *services_.LastLinked = {result.LinkedText, result.LineMap};
    editor.SetSymbols(std::move(result.Symbols), result.SearchPath);
    return true;
}

void TBuildRunner::BuildIff(const std::string& sourceFileName, IBuildEditor* editor,
                            const std::function<bool(const std::string& path)>& mayWrite) {
    TBusy busy(host_);
    auto append = [this](const std::string& line) { host_.AppendOutput(line); };
    // Each output is resolved against the source's path; one that mayWrite refuses gets a report
    // line and is not written. The size line is added only after the write returns.
    auto save = [&](const std::string& data, const std::string& outputName) {
        std::string path = BuildOutputPath(outputName, sourceFileName);
        if (mayWrite && !mayWrite(path)) {
            host_.AppendOutput(TDecodedPage::NotWrittenLine(path));
            return;
        }
        RefuseOverwritingSource(path, sourceFileName);
        WriteFileAtomic(path, data);
        host_.AppendOutput(BuildReportLine(path, data.size()));
    };
    try {
        // Outputs handed over before an exception stay written.
        services_.BuildIff(host_.IffText(), append, save);
    } catch (const std::exception& e) {
        // The trace line is added before the rethrow, and a bare throw keeps the exception's own
        // type for the caller.
        TraceIffError(e, editor);
        throw;
    }
}

void TBuildRunner::TraceIffError(const std::exception& e, IBuildEditor* editor) {
    // Tracing needs both the error place service and a stored compile; without either, the error
    // just propagates.
    if (!services_.IffErrorPlace || !services_.LastLinked) return;
    const TIffErrorPlace place = services_.IffErrorPlace(e);
    // The origins hold only for the text as the compile made it.
    const TLinkedIffText& linked = *services_.LastLinked;
    if (place.Line <= 0 || JoinLines(SplitLines(linked.Text)) != JoinLines(SplitLines(host_.IffText()))) return;
    std::string file;
    std::int32_t line = 0, column = 0;
    // Find yields the file and line that produced the IFF line; the column it returns goes unused.
    if (!linked.Map.Find(place.Line, place.Column, file, line, column)) return;
    host_.AppendOutput("IFF source line " + std::to_string(place.Line) + " was produced by " + file + ", line " +
                       std::to_string(line));
    // The line is marked only when the origin lies in the editor's own file.
    if (editor && SameText(file, editor->FileName())) editor->ShowErrorLine(line);
}

}  // namespace vexmar
