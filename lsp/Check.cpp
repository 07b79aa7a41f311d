#include "lsp/Check.h"

#include "compiler/comp.h"
#include "iffsource/IffCompiler.h"
#include "platform/Paths.h"

namespace vexmar::lsp {
namespace {

std::string FullName(const std::string& name) {
    return name.empty() || name.starts_with("/") ? name : CurrentDir() + name;
}

// Collects the compiler's diagnostics with full file names; one in another
// file is tied to the place in the checked unit that includes it.
class TCollector {
public:
    TCollector(TCompiler& top, std::string file, TCheckResult& result)
        : top_(top), file_(std::move(file)), result_(result) {}

    void Add(TDiagnostic d) {
        TCheckDiagnostic cd;
        d.File = d.File.empty() ? file_ : FullName(d.File);
        if (d.File != file_) {
            cd.IncludeLine = top_.CurrentLine();
            cd.IncludeColumn = top_.Scanner().TokenColumn();
        }
        if (d.Severity == TSeverity::Error) ++errors_;
        cd.Diagnostic = std::move(d);
        result_.Diagnostics.push_back(std::move(cd));
    }
    int Errors() const { return errors_; }

private:
    TCompiler& top_;
    std::string file_;
    TCheckResult& result_;
    int errors_ = 0;
};

// The IFF stage on the linked text in memory; its error is traced back to
// the source line that produced the failing line.
void CheckLinkedText(TCompiler& c, const std::string& linked, TCollector& collector) {
    TIffCompiler iff;
    iff.OnOutput = [](const std::string&, const std::string&) {};
    try {
        iff.CompileText(linked);
    } catch (const EIffCompiler& e) {
        TDiagnostic d;
        d.Message = e.Text.empty() ? e.what() : e.Text;
        std::string file;
        std::int32_t line = 0, column = 0;
        if (e.Line > 0 && c.LinkedLineOrigin(e.Line, e.Column, file, line, column)) {
            d.File = file;
            d.Line = line;
            d.Column = column;
        }
        collector.Add(std::move(d));
    }
}

}  // namespace

TCheckResult CheckUnit(const std::string& text, const std::string& fileName, const TCheckOptions& options) {
    TCheckResult result;
    TCompiler c;
    TCollector collector(c, fileName, result);
    c.HaltOnError = false;
    c.Verbosity = 0;
    c.FileBuilds = false;
    c.OnDiagnostic = [&collector](const TDiagnostic& d) { collector.Add(d); };
    try {
        c.SetSource(text);
        c.AddSearchPath(ExtractFilePath(fileName));
        c.AddSearchPath("$compiler$/lib");
        for (const std::string& dir : options.ExtraSearchPaths) c.AddSearchPath(dir);
        for (const std::string& name : options.Defines) c.Defines().push_back(name);
        c.SetFileName(fileName);
        c.Compile();
        if (collector.Errors() == 0) c.Finish();
        if (collector.Errors() == 0) {
            std::string linked = c.Link();
            if (collector.Errors() == 0) CheckLinkedText(c, linked, collector);
        }
    } catch (const std::exception& e) {
        // Files that cannot be read, numbers that do not convert: reported
        // where the compiler stood.
        TDiagnostic d;
        d.File = fileName;
        d.Line = c.SourceFileName.empty() ? 1 : c.CurrentLine();
        d.Message = e.what();
        collector.Add(std::move(d));
    }
    result.Symbols = std::make_unique<TSymbolTable>(c.Symbols());
    result.SearchPath = c.SearchPath;
    return result;
}

}  // namespace vexmar::lsp
