#include "ide/CoreBackend.h"

#include "compiler/build.h"
#include "compiler/comp.h"
#include "decoder/DecodeCheck.h"

namespace vexmar {
namespace {

class TCoreUnitCompiler : public IUnitCompiler {
public:
    void SetMessageHandler(TMessageProc onMessage) override { c_.SetMessageHandler(std::move(onMessage)); }
    void SetSettings(const TCompileSettings& s) override {
        c_.Optimize = s.Optimize;
        c_.HaltOnError = s.HaltOnError;
        c_.Verbosity = s.Verbosity;
    }
    void SetSource(const std::string& text) override { c_.SetSource(text); }
    void AddSearchPath(const std::string& path) override { c_.AddSearchPath(path); }
    void SetFileName(const std::string& fileName) override { c_.SetFileName(fileName); }
    void Compile() override { c_.Compile(); }
    void Finish() override { c_.Finish(); }
    std::string Link() override { return c_.Link(); }
    int LastErrorLine() const override { return c_.LastErrorLine; }
    bool IsCompilerError(const std::exception& e) const override {
        return dynamic_cast<const ECompiler*>(&e) != nullptr;
    }
    std::unique_ptr<TSymbolTable> CopySymbols() const override {
        return std::make_unique<TSymbolTable>(const_cast<TCompiler&>(c_).Symbols());
    }
    std::string SearchPathText() const override {
        std::string text;
        for (const std::string& dir : c_.SearchPath) text += dir + "\n";
        return text;
    }

private:
    TCompiler c_;
};

}  // namespace

TBuildServices CoreBuildServices() {
    TBuildServices s;
    s.NewCompiler = [] { return std::make_unique<TCoreUnitCompiler>(); };
    s.BuildIff = [](const std::string& iffText, const TMessageProc& onMessage, const TOutputProc& onOutput) {
        CompileLinkedText(
            iffText, [&](int, const std::string& text) { onMessage(text); },
            [&](const std::string& stream, const std::string& name) { onOutput(stream, name); });
    };
    return s;
}

TCheckedDecode DecodeIffForEditor(const std::string& fileName, int maxDecodeSize, const TSpecialDecoders& decoders,
                                  bool exact) {
    TIffDecodeSettings settings;
    settings.MaxDecodeSize = maxDecodeSize;
    settings.Decoders = decoders;
    settings.Exact = exact;
    return DecodeIffFileChecked(fileName, settings);
}

}  // namespace vexmar
