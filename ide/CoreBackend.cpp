/*
 * Fills the IDE's build services with the core compiler's entry points and wraps the decoder for
 * editor pages. The IFF build adapts the compiler's two callbacks to the IDE's: the message's
 * integer argument is dropped and only its text is passed on.
 */
#include "ide/CoreBackend.h"

#include "compiler/build.h"
#include "decoder/DecodeCheck.h"

namespace vexmar {

TBuildServices CoreBuildServices() {
    TBuildServices s;
    s.Build = BuildUnit;
    s.BuildIff = [](const std::string& iffText, const TMessageProc& onMessage, const TOutputProc& onOutput) {
        CompileLinkedText(
            iffText, [&](int, const std::string& text) { onMessage(text); },
            [&](const std::string& stream, const std::string& name) { onOutput(stream, name); });
    };
    // Only an EIffCompiler carries a line and column; any other exception gives a default
    // TIffErrorPlace.
    s.IffErrorPlace = [](const std::exception& e) {
        const auto* iff = dynamic_cast<const EIffCompiler*>(&e);
        return iff ? TIffErrorPlace{iff->Line, iff->Column} : TIffErrorPlace{};
    };
    s.LastLinked = std::make_shared<TLinkedIffText>();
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
