// The IFF source compiler and its script assembler on any text, read by either
// scanner (first input byte, bit 0). A run ends normally or with EIffCompiler
// (the writer's EIffWriter passes through); every file it hands over must be a
// complete container that the element scanner walks to its end (unless the text
// copies files into it, whose bytes may be anything, or names a chunk "FORM",
// which any reader takes for a form). Plain instruction lines read in one pass
// give the same outputs, messages and error places as read token by token.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "iff/IffReader.h"
#include "iff/IffWriter.h"
#include "iffsource/IffCompiler.h"
#include "platform/Paths.h"
#include "scanner/Scanner.h"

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

// Whether the text may give a chunk the id "FORM": as a name after the word
// chunk, or as the number of those four bytes.
bool NamesChunkForm(std::string_view text) {
    const std::string lower = LowerCase(text);
    if (lower.find("4d524f46") != std::string::npos || lower.find("1297239878") != std::string::npos) return true;
    for (std::size_t at = lower.find("chunk"); at != std::string::npos; at = lower.find("chunk", at + 1)) {
        std::size_t name = at + 5;
        while (name < text.size() && (std::isspace(static_cast<unsigned char>(text[name])) || text[name] == '"')) ++name;
        if (text.substr(name, 4) == "FORM") return true;
    }
    return false;
}

}  // namespace
}  // namespace vexmar

namespace vexmar {
namespace {

// Everything a run gives: outputs, messages and the error with its place.
std::string Compile(std::string_view text, bool plainLines) {
    TIffCompiler compiler;
    compiler.PlainLines = plainLines;
    std::string result;
    std::size_t messages = 0;
    compiler.OnMessage = [&](int, const std::string& message) {
        ++messages;
        result += message + "\n";
    };
    const bool check = LowerCase(text).find("file") == std::string::npos && !NamesChunkForm(text);
    compiler.OnOutput = [&](const std::string& stream, const std::string& name) {
        if (check) CheckOutput(stream, name);
        result += name + "\n" + stream;
    };
    try {
        compiler.CompileText(text);
    } catch (const EIffCompiler& e) {
        if (messages == 0) fuzz::Fail("an error was raised without its message");
        result += "error at " + std::to_string(e.Line) + ":" + std::to_string(e.Column);
    } catch (const EIffWriter& e) {
        result += e.what();
    }
    return result;
}

}  // namespace
}  // namespace vexmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexmar;
    fuzz::ScratchDir();
    fuzz::TOptionByte options(data, size);
    SetScannerClass(options.Bit(0) ? TScannerClass::Fast : TScannerClass::Standard);
    if (Compile(options.rest, true) != Compile(options.rest, false)) fuzz::Fail("plain lines read otherwise than tokens");
    fuzz::CheckScanHandlesFree();
    return 0;
}
