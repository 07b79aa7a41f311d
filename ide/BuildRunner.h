// The IDE's Compile and Build Iff commands as plain steps over small
// interfaces: the windows they report to, the active editor, the build of a
// unit and the IFF source compiler. The widgets implement the first two;
// CoreBackend binds the last two to the core.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "compiler/build.h"
#include "ide/IdeSettings.h"

namespace vexmar {

class TSymbolTable;

using TMessageProc = std::function<void(const std::string& line)>;
// The bytes of one finished binary file and the output name written in its IFF block.
using TOutputProc = std::function<void(const std::string& data, const std::string& outputName)>;

// The output window and the IFF view, as the commands use them.
class IBuildHost {
public:
    virtual ~IBuildHost() = default;
    virtual void SetBusy(bool busy) = 0;  // the hourglass cursor
    virtual void ShowOutput() = 0;
    virtual void ClearOutput() = 0;
    virtual void AppendOutput(const std::string& line) = 0;
    virtual std::string IffText() const = 0;
    virtual void SetIffText(const std::string& text) = 0;
};

// The editor that a compile works on.
class IBuildEditor {
public:
    virtual ~IBuildEditor() = default;
    virtual std::string Text() const = 0;
    virtual std::string FileName() const = 0;
    virtual bool AutoSave() const = 0;
    virtual bool Save() = 0;
    virtual void ClearErrorLine() = 0;
    // Caret to column 1 of the line, top line = line - 5, the line marked.
    virtual void ShowErrorLine(int line) = 0;
    virtual void SetSymbols(std::unique_ptr<TSymbolTable> symbols, const std::vector<std::string>& searchPath) = 0;
};

// The IFF source text of the last successful compile with the origins of its
// lines, kept for Build Iff.
struct TLinkedIffText {
    std::string Text;
    TLinkedLineMap Map;
};

// The place an error of the IFF source compiler names in the text.
struct TIffErrorPlace {
    int Line = 0;
    int Column = 0;
};

struct TBuildServices {
    // Builds one unit (BuildUnit for the core).
    std::function<TBuildResult(const TBuildRequest&)> Build;
    // Saves IFF source text as the temporary file and runs the IFF source
    // compiler over it; errors raise.
    std::function<void(const std::string& iffText, const TMessageProc&, const TOutputProc&)> BuildIff;
    // The line of the text that an error of BuildIff names; Line 0 for other errors.
    std::function<TIffErrorPlace(const std::exception&)> IffErrorPlace;
    // Shared by the runners of one window: the last compile's text and origins.
    std::shared_ptr<TLinkedIffText> LastLinked;
};

class TBuildRunner {
public:
    TBuildRunner(IBuildHost& host, TBuildServices services, std::string settingsFile);

    // Compiles the editor's text into the IFF view; true on success.
    bool Compile(IBuildEditor& editor);
    // Turns the IFF view's text into binary files beside the source. Errors of
    // the IFF source compiler propagate to the caller; when the view holds the
    // text of the last compile, such an error is traced to its source line,
    // reported, and marked in `editor` when that line is in its file. An
    // output for which `mayWrite` says no is not written.
    void BuildIff(const std::string& sourceFileName, IBuildEditor* editor = nullptr,
                  const std::function<bool(const std::string& path)>& mayWrite = {});

private:
    // The request of a compile of the editor's text; the settings file's
    // errors raise.
    TBuildRequest CompileRequest(const IBuildEditor& editor) const;
    void TraceIffError(const std::exception& e, IBuildEditor* editor);

    IBuildHost& host_;
    TBuildServices services_;
    std::string settingsFile_;
};

}  // namespace vexmar
