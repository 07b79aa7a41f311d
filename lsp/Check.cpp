#include "lsp/Check.h"

#include "compiler/build.h"
#include "iffsource/IffCompiler.h"
#include "platform/Paths.h"

namespace vexmar::lsp {
namespace {

std::string FullName(const std::string& name) {
    return name.empty() || name.starts_with("/") ? name : CurrentDir() + name;
}

// Collects the compiler's diagnostics with full file names; one in another
// file is tied to the place in the checked unit that includes it, where the
// unit's own compiler stands while the included unit is compiled.
class TCollector {
public:
    TCollector(std::string file, TCheckResult& result) : file_(std::move(file)), result_(result) {}

    // The unit's compiler while it lives; nullptr after.
    void Watch(TCompiler* top) { top_ = top; }
    void Add(TDiagnostic d) {
        TCheckDiagnostic cd;
        d.File = d.File.empty() ? file_ : FullName(d.File);
        if (d.File != file_ && top_) {
            cd.IncludeLine = top_->CurrentLine();
            cd.IncludeColumn = top_->Scanner().TokenColumn();
        }
        cd.Diagnostic = std::move(d);
        result_.Diagnostics.push_back(std::move(cd));
    }

private:
    std::string file_;
    TCheckResult& result_;
    TCompiler* top_ = nullptr;
};

// The IFF stage on the linked text in memory; its error is traced back to
// the source line that produced the failing line.
void CheckLinkedText(const TBuildResult& build, TCollector& collector) {
    TIffCompiler iff;
    iff.OnOutput = [](const std::string&, const std::string&) {};
    try {
        iff.CompileText(build.LinkedText);
    } catch (const EIffCompiler& e) {
        TDiagnostic d;
        d.Message = e.Text.empty() ? e.what() : e.Text;
        std::string file;
        std::int32_t line = 0, column = 0;
        if (e.Line > 0 && build.LineMap.Find(e.Line, e.Column, file, line, column)) {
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
    TCollector collector(fileName, result);
    TBuildRequest r;
    r.SourceText = text;
    r.FileName = fileName;
    r.SearchDirs = {ExtractFilePath(fileName), "$compiler$/lib"};
    r.SearchDirs.insert(r.SearchDirs.end(), options.ExtraSearchPaths.begin(), options.ExtraSearchPaths.end());
    r.Options.InMemory = true;
    r.Options.HaltOnError = false;
    r.Options.Verbosity = 0;
    r.Options.Optimize = false;  // the optimizer finds nothing to report; a check skips it
    r.Options.OnDiagnostic = [&collector](const TDiagnostic& d) { collector.Add(d); };
    r.Options.ReadUnitText = [&options, &result](const std::string& file, std::string& text) {
        result.Units.push_back(FullName(file));
        if (!options.OpenTexts) return false;
        auto it = options.OpenTexts->find(result.Units.back());
        if (it == options.OpenTexts->end()) return false;
        text.assign(it->second);
        return true;
    };
    r.BeforeSource = [&](TCompiler& c) {
        collector.Watch(&c);
        for (const std::string& name : options.Defines) c.Defines().push_back(name);
    };
    r.Stage = TBuildStage::LinkedText;
    TBuildResult build = BuildUnit(r);
    collector.Watch(nullptr);
    if (build.Success && !build.LinkedText.empty()) CheckLinkedText(build, collector);
    // A failure that ended the build without a report (a file that cannot be
    // read, an exhausted resource): at its place, or at the top.
    if (build.Failure && build.Error && !build.Error->Reported) {
        TDiagnostic d;
        d.File = build.Error->File.empty() ? fileName : FullName(build.Error->File);
        d.Line = build.Error->Line;
        d.Column = build.Error->Column;
        d.Message = build.Error->Message;
        collector.Add(std::move(d));
    }
    result.Symbols = build.Symbols ? std::move(build.Symbols) : std::make_unique<TSymbolTable>();
    result.SearchPath = std::move(build.SearchPath);
    return result;
}

}  // namespace vexmar::lsp
