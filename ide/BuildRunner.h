// The IDE's Compile and Build Iff commands as plain steps over small
// interfaces: the windows they report to, the active editor, the script
// compiler and the IFF source compiler. The widgets implement the first two;
// CoreBackend binds the last two to the core.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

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
    virtual void SetSymbols(std::unique_ptr<TSymbolTable> symbols, const std::string& searchPathText) = 0;
};

// One script compiler build (one unit), called in the order of a build.
class IUnitCompiler {
public:
    virtual ~IUnitCompiler() = default;
    virtual void SetMessageHandler(TMessageProc onMessage) = 0;
    virtual void SetSettings(const TCompileSettings& settings) = 0;
    virtual void SetSource(const std::string& text) = 0;
    virtual void AddSearchPath(const std::string& path) = 0;
    virtual void SetFileName(const std::string& fileName) = 0;
    virtual void Compile() = 0;
    virtual void Finish() = 0;
    virtual std::string Link() = 0;
    virtual int LastErrorLine() const = 0;
    // Whether the exception is the compiler's own error, already reported
    // through the message handler.
    virtual bool IsCompilerError(const std::exception& e) const = 0;
    virtual std::unique_ptr<TSymbolTable> CopySymbols() const = 0;
    // The search path, one directory per line.
    virtual std::string SearchPathText() const = 0;
};

struct TBuildServices {
    std::function<std::unique_ptr<IUnitCompiler>()> NewCompiler;
    // Saves IFF source text as the temporary file and runs the IFF source
    // compiler over it; errors raise.
    std::function<void(const std::string& iffText, const TMessageProc&, const TOutputProc&)> BuildIff;
};

class TBuildRunner {
public:
    TBuildRunner(IBuildHost& host, TBuildServices services, std::string settingsFile);

    // Compiles the editor's text into the IFF view; true on success.
    bool Compile(IBuildEditor& editor);
    // Turns the IFF view's text into binary files beside the source. Errors of
    // the IFF source compiler propagate to the caller. An output for which
    // `mayWrite` says no is not written.
    void BuildIff(const std::string& sourceFileName,
                  const std::function<bool(const std::string& path)>& mayWrite = {});

private:
    bool RunCompile(IUnitCompiler& compiler, IBuildEditor& editor);

    IBuildHost& host_;
    TBuildServices services_;
    std::string settingsFile_;
};

}  // namespace vexmar
