// Helpers of the IFF source compiler's tests: run a text, collect the outputs,
// the messages and the error, and show bytes as hex.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "iffsource/IffCompiler.h"
#include "platform/Util.h"

namespace vexmar::testing {

struct TCompileResult {
    std::vector<std::pair<std::string, std::string>> outputs;  // output name, bytes
    std::vector<std::string> messages;
    std::string error;  // what() of EIffCompiler, empty when the run succeeded
    std::int32_t line = 0;    // the error's place
    std::int32_t column = 0;
};

inline TCompileResult CompileSource(std::string_view text, bool plainLines = true) {
    TCompileResult result;
    TIffCompiler compiler;
    compiler.PlainLines = plainLines;
    compiler.OnMessage = [&](int, const std::string& line) { result.messages.push_back(line); };
    compiler.OnOutput = [&](const std::string& stream, const std::string& name) { result.outputs.emplace_back(name, stream); };
    try {
        compiler.CompileText(text);
    } catch (const EIffCompiler& e) {
        result.error = e.what();
        result.line = e.Line;
        result.column = e.Column;
    }
    return result;
}

// "02 01 00 01"
inline std::string Hex(std::string_view bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", c);
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}

// The four bytes of a 32-bit value as stored in a chunk.
inline std::string HexLong(std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    return Hex(std::string_view(bytes, 4));
}

// The data bytes of the chunk DATA holding `values` (in hex), or "error: " and the
// error; `prelude` goes into the IFF block before the form.
inline std::string ChunkData(std::string_view values, std::string_view prelude = "") {
    const TCompileResult result = CompileSource("IFF out { " + std::string(prelude) + " form TEST { chunk DATA { " +
                                                std::string(values) + " } } }");
    if (!result.error.empty()) return "error: " + result.error;
    if (result.outputs.size() != 1 || result.outputs[0].second.size() < 20) return "error: no output";
    const std::string& file = result.outputs[0].second;
    const std::uint32_t size = BigEndian32(file, 16);
    return Hex(std::string_view(file).substr(20, size));
}

}  // namespace vexmar::testing
