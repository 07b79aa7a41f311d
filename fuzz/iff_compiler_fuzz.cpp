// The IFF source compiler and its script assembler on any text, read by either
// scanner (first input byte, bit 0). A run ends normally or with EIffCompiler
// (the writer's EIffWriter passes through); every file it hands over must be a
// complete container that the element scanner walks to its end (unless the text
// copies files into it, whose bytes may be anything).
#include <cstdint>
#include <string>

#include "compiler/Scanner.h"
#include "fuzz/FuzzSupport.h"
#include "iff/IffReader.h"
#include "iff/IffWriter.h"
#include "iffsource/IffCompiler.h"
#include "platform/Paths.h"

namespace vexmar {
namespace {

// Every header lies inside the file and the last element ends exactly at its
// end; the scanner may stop early at an id starting with a zero byte.
void CheckOutput(const std::string& stream, const std::string& name) {
    TIffScan scan(stream);
    TIffElement element;
    std::int64_t end = 0;
    try {
        while (scan.Next(element)) end = std::max(end, element.Start + (element.IsForm() ? 12 : 8 + element.Size));
    } catch (const EIffReader& e) {
        fuzz::Fail("output " + name + " is cut short: " + e.what());
    }
    if (end > static_cast<std::int64_t>(stream.size())) fuzz::Fail("output " + name + " ends inside an element");
}

}  // namespace
}  // namespace vexmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexmar;
    fuzz::ScratchDir();
    fuzz::TOptionByte options(data, size);
    SetScannerClass(options.Bit(0) ? TScannerClass::Fast : TScannerClass::Standard);
    TIffCompiler compiler;
    std::size_t messages = 0;
    compiler.OnMessage = [&](int, const std::string&) { ++messages; };
    bool copiesFiles = LowerCase(options.rest).find("file") != std::string::npos;
    compiler.OnOutput = [&](const std::string& stream, const std::string& name) {
        if (!copiesFiles) CheckOutput(stream, name);
    };
    try {
        compiler.CompileText(options.rest);
    } catch (const EIffCompiler&) {
        if (messages == 0) fuzz::Fail("an error was raised without its message");
    } catch (const EIffWriter&) {
    }
    fuzz::CheckScanHandlesFree();
    return 0;
}
