#include "compiler/build.h"

#include <string_view>

#include "compiler/CompData.h"
#include "compiler/DepFile.h"
#include "compiler/comp.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace vexmar {

std::string TempIffSourceName() { return TempDir() + "_vexmar.txt"; }

namespace {

// True when every line of the text ends in CR LF, the last one included (or
// the text is empty): joining its split lines again would give it back as it is.
bool IsJoinedText(std::string_view text) {
    if (text.empty()) return true;
    if (text.back() != '\n') return false;
    // Every LF right after a CR and every CR right before an LF: the text is
    // made of CR LF pairs alone. find() searches far faster than a loop.
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r') return false;
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1))
        if (text[at + 1] != '\n') return false;
    return true;
}

// Saves the text as the temporary file and compiles it under the build lock.
// `owned`, when given, is the string that `text` views, taken over: it is
// freed as soon as it is saved, and the IFF source compiler reads the file
// back straight into the buffer it prepares the text in, so the text is never
// held twice. A borrowed text is compiled from memory: the file holds the
// same bytes.
void SaveAndCompile(std::string_view text, std::string* owned, const TIffCompiler::TMessageProc& onMessage,
                    const TIffCompiler::TOutputProc& onOutput,
                    const std::function<void(const std::string&)>& onInput) {
    std::string fileName = TempIffSourceName();
    TFileLock lock(fileName);
    std::string joined;
    if (!IsJoinedText(text)) {
        joined = JoinLines(SplitLines(text));
        if (owned) std::string().swap(*owned);
        owned = &joined;
        text = joined;
    }
    lock.Replace(text);
    if (owned) std::string().swap(*owned);
    TIffCompiler compiler;
    compiler.OnMessage = onMessage;
    compiler.OnOutput = onOutput;
    compiler.OnInput = onInput;
    compiler.SetInputFile(fileName);
    if (owned) compiler.Compile();
    else compiler.CompileText(text);
}

// Compiles the unit's linked text (taken over when given as an rvalue); an
// error is raised with the source place of its line filled in.
template <typename Text>
void CompileUnitText(TCompiler& unit, Text&& text, const TIffCompiler::TMessageProc& onMessage,
                     const TIffCompiler::TOutputProc& onOutput) {
    try {
        std::function<void(const std::string&)> onInput;
        if (unit.Files) onInput = [&unit](const std::string& name) { unit.Files->AddInput(name); };
        CompileLinkedText(
            std::forward<Text>(text), onMessage,
            [&](const std::string& stream, const std::string& name) {
                onOutput(stream, name);
                if (unit.Files) unit.Files->AddOutput(NormalizeSeparators(name));
            },
            onInput);
    } catch (EIffCompiler& e) {
        // A nested build's error already names its own source.
        if (e.SourceFile.empty() && e.Line > 0) unit.LinkedLineOrigin(e.Line, e.Column, e.SourceFile, e.SourceLine, e.SourceColumn);
        throw;
    }
}

}  // namespace

void CompileLinkedText(const std::string& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput,
                       const std::function<void(const std::string&)>& onInput) {
    SaveAndCompile(text, nullptr, onMessage, onOutput, onInput);
}

void CompileLinkedText(std::string&& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput,
                       const std::function<void(const std::string&)>& onInput) {
    SaveAndCompile(text, &text, onMessage, onOutput, onInput);
}

void CompileLinkedUnit(TCompiler& unit, const std::string& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput) {
    CompileUnitText(unit, text, onMessage, onOutput);
}

void CompileLinkedUnit(TCompiler& unit, std::string&& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput) {
    CompileUnitText(unit, std::move(text), onMessage, onOutput);
}

namespace {

// Compiles, checks and links the unit as far as the request asks; false when
// it stopped at an error the unit reported without halting.
bool RunStages(TCompiler& c, const TBuildRequest& r, TBuildResult& result) {
    auto stopped = [&] { return c.LastErrorLine >= 0 && !r.LinkAfterErrors; };
    c.Compile();
    // Neither the unit's text nor the scanner's prepared copy is read again.
    std::string().swap(c.SourceText);
    c.ReleaseScannerText();
    if (r.Stage == TBuildStage::Symbols) return !stopped();
    c.Finish();
    if (stopped()) return false;
    result.LinkedText = c.Link();
    // The text holds all the lists now: they go before the IFF stage starts.
    c.Data.ReleaseLists();
    c.ReleaseSource();
    if (!r.KeepSymbols) c.ReleaseSymbols();
    if (stopped() || r.Stage != TBuildStage::Outputs || c.InMemory) {
        result.LineMap = std::move(c.Data.LinkedLines);
        return !stopped() && c.LastErrorLine < 0;
    }
    // The IFF stage traces its errors through the unit's map of the text.
    if (r.KeepLinkedText) CompileLinkedUnit(c, result.LinkedText, r.OnIffMessage, r.OnOutput);
    else CompileLinkedUnit(c, std::move(result.LinkedText), r.OnIffMessage, r.OnOutput);
    result.LineMap = std::move(c.Data.LinkedLines);
    return c.LastErrorLine < 0;
}

// The place of the failure that ended a build: the compiler's own error as
// it reported it, an IFF source error at its source place when known.
std::optional<TErrorPlace> FailurePlace(const std::exception& e, const TCompiler& c) {
    // A `#FILE` build's error was reported by the compiler of that build.
    if (dynamic_cast<const ECompiler*>(&e)) return c.LastError() ? c.LastError() : TErrorPlace{{}, 0, 0, e.what(), true};
    const auto* iff = dynamic_cast<const EIffCompiler*>(&e);
    if (!iff || iff->Text.empty()) return TErrorPlace{{}, 0, 0, e.what(), false};
    if (!iff->SourceFile.empty()) return TErrorPlace{iff->SourceFile, iff->SourceLine, iff->SourceColumn, iff->Text, false};
    return TErrorPlace{TempIffSourceName(), iff->Line, iff->Column, iff->Text, false};
}

// Runs the build; `source`, when given, is the request's own text, freed once
// the compiler holds its copy.
TBuildResult Build(const TBuildRequest& r, std::string* source) {
    TBuildResult result;
    std::unique_ptr<TCompiler> c;
    try {
        c = std::make_unique<TCompiler>();
        c->Options() = r.Options;
        if (r.Defines) c->Defines() = *r.Defines;
        if (r.BeforeSource) r.BeforeSource(*c);
        if (source) c->SetSource(std::move(*source));
        else c->SetSource(r.SourceText);
        for (const std::string& dir : r.SearchDirs) c->AddSearchPath(dir);
        c->SetFileName(r.FileName);
        result.Success = RunStages(*c, r, result);
        result.Error = c->LastError();
    } catch (const std::exception& e) {
        result.Failure = std::current_exception();
        if (c) result.Error = FailurePlace(e, *c);
        else result.Error = TErrorPlace{{}, 0, 0, e.what(), false};
    }
    if (c) {
        if (r.KeepSymbols) result.Symbols = std::make_unique<TSymbolTable>(c->Symbols());
        result.SearchPath = c->SearchPath;
        result.UnitErrorLine = c->LastErrorLine;
    }
    return result;
}

}  // namespace

TBuildResult BuildUnit(const TBuildRequest& request) { return Build(request, nullptr); }

TBuildResult BuildAndRelease(TBuildRequest&& request) { return Build(request, &request.SourceText); }

void RefuseOverwritingSource(const std::string& output, const std::string& source) {
    if (!source.empty() && SameFile(output, source))
        throw EPlatform("cannot write file " + output + ": the output would overwrite the source " + source);
}

void SaveOutputFile(const std::string& fileName, const std::string& stream, const std::string& source) {
    std::string name = NormalizeSeparators(fileName);
    std::string dir = ExtractFilePath(name);
    // A directory written in another letter case (sources from case-blind systems).
    if (!dir.empty()) {
        if (auto found = ResolveExisting(dir)) name = IncludeTrailingSlash(*found) + ExtractFileName(name);
    }
    RefuseOverwritingSource(name, source);
    WriteFileAtomic(name, stream);
}

void CheckOutputDirectory(const std::string& dir) {
    const std::string name = NormalizeSeparators(dir);
    const auto found = name.empty() ? std::nullopt : ResolveExisting(name);
    CheckWritableDirectory(found ? IncludeTrailingSlash(*found) : name);
}

}  // namespace vexmar
