// The IFF decoder on any bytes, in normal and exact mode, with side files for
// large chunks and the special decoders on or off (first input byte: bit 0
// exact, bits 1-2 the largest inline chunk, bit 3 special decoders off).
// A decode ends with a text or with EIffReader / EIffDecoder. An exact text of
// which the decoder notes nothing must compile back to the very bytes. The
// check after every decode agrees with a plain comparison and names an offset
// inside the files it compared, and the start of a text tells no other build
// error than the whole text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "decoder/DecodeCheck.h"
#include "decoder/iffd.h"
#include "fuzz/FuzzSupport.h"
#include "iff/IffReader.h"
#include "iffsource/IffCompiler.h"

namespace vexmar {
namespace {

constexpr std::int64_t kInlineLimits[] = {8, 64, 1024, INT64_MAX};

void CheckRebuild(const std::string& text, std::string_view bytes) {
    std::vector<std::string> outputs;
    TIffCompiler compiler;
    compiler.OnOutput = [&](const std::string& stream, const std::string&) { outputs.push_back(stream); };
    try {
        compiler.CompileText(text);
    } catch (const EIffCompiler& e) {
        fuzz::Fail(std::string("an exact text does not compile: ") + e.what() + "\n" + text);
    }
    if (outputs.size() != 1) fuzz::Fail("an exact text gave " + std::to_string(outputs.size()) + " files");
    if (outputs[0] == bytes) return;
    std::size_t at = 0;
    while (at < outputs[0].size() && at < bytes.size() && outputs[0][at] == bytes[at]) ++at;
    fuzz::Fail("an exact text without notes rebuilds other bytes: " + std::to_string(outputs[0].size()) + " for " +
               std::to_string(bytes.size()) + ", the first difference at offset " + std::to_string(at) + "\n" + text);
}

void CheckTheCheck(const std::string& text, std::string_view bytes, bool exact) {
    const TDecodeCheck check = CheckDecodedText(text, bytes);
    std::string built;
    TIffCompiler compiler;
    compiler.OnOutput = [&](const std::string& stream, const std::string&) { built = stream; };
    bool builds = true;
    std::string error;
    try {
        compiler.CompileText(text);
    } catch (const std::exception& e) {
        builds = false;
        error = e.what();
    }
    // The start of the text, cut anywhere, names the whole text's error or nothing.
    for (std::size_t cut = 1; cut < text.size(); cut += 1 + cut / 2)
        if (auto early = PrefixBuildError(text, cut); early && *early != error)
            fuzz::Fail("the text's start tells " + *early + " for " + error + "\n" + text);
    if (check.Same != (builds && built == bytes)) fuzz::Fail("the check disagrees with the comparison\n" + text);
    if (check.Same != DecodeCheckWarning(check, exact).empty()) fuzz::Fail("a warning that does not fit the check");
    if (!check.Same && builds &&
        (check.Offset < 0 || check.Offset > static_cast<std::int64_t>(std::max(bytes.size(), built.size()))))
        fuzz::Fail("the check names offset " + std::to_string(check.Offset) + " outside the files");
}

}  // namespace
}  // namespace vexmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexmar;
    static const std::string sideDir = fuzz::ScratchDir() + "side/";
    std::filesystem::create_directories(sideDir);
    fuzz::TOptionByte options(data, size);
    TIffDecodeSettings settings;
    settings.Exact = options.Bit(0);
    settings.MaxDecodeSize = kInlineLimits[(options.bits >> 1) & 3];
    settings.SideFileDir = sideDir;
    if (options.Bit(3))
        for (std::size_t i = 0; i < settings.Decoders.Count(); ++i) settings.Decoders.SetEnabled(i, false);
    std::vector<std::string> notes;
    try {
        std::string text = DecodeIff(options.rest, "fuzz.iff", settings, &notes);
        if (settings.Exact && notes.empty()) CheckRebuild(text, options.rest);
        CheckTheCheck(text, options.rest, settings.Exact);
    } catch (const EIffReader&) {
    } catch (const EIffDecoder&) {
    }
    fuzz::CheckScanHandlesFree();
    fuzz::EmptyDirectory(sideDir);
    return 0;
}
