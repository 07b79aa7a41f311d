// The instruction set of the script assembler: the 26 instruction words of the
// game's script machine, the mnemonics that select them and the kinds of their
// operands. Assembling itself is done by TIffCompiler (Assembler.cpp), which
// reads the WCP_ASM blocks of IFF source text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vexmar {

// How one source token becomes one 32-bit operand.
enum class TOperandKind : std::uint8_t {
    Value,     // constant substitution, then an integer or the name hash
    Constant,  // as Value, and a leading sign joins the token after it
    Label,     // four characters stored as an id, any other length hashed
};

// Instruction words, indexed by TAsmInstruction::Index. The low byte of each
// word is the number of operand bytes that follow it.
inline constexpr std::array<std::uint32_t, 26> kInstructionWords = {
    0xE499DC0C, 0x4F48E10C, 0xE3877404, 0xD5C05A0C, 0xF0CEE008, 0x101F240C, 0xBBCE190C,
    0x69557404, 0xF49C3204, 0x5414BB08, 0xFFC58608, 0xDBC32C0C, 0x7D04E60C, 0xD6D5DB0C,
    0x28BF6C0C, 0x75F3CE04, 0xE3041204, 0x5312750C, 0xF8C3480C, 0x7012110C, 0xB2995D04,
    0x6E8E7D00, 0x15FBBB00, 0x00827700, 0x93B8970C, 0x3869AA0C,
};

inline constexpr int kBlockStartIndex = 22;  // written for a nested "{"
inline constexpr int kBlockEndIndex = 23;    // written for its "}"

// Written once per counted parameter in a function record: the name hash of "int".
inline constexpr std::uint32_t kParameterMarker = 0xEB1003A3;
// A game-function call takes at most this many arguments (the low byte of its
// word holds 4 x the count).
inline constexpr int kMaxGameArguments = 16;
// The largest parameter count a function record accepts. Each counted parameter
// writes a marker, so a larger count would let a few characters of text demand
// megabytes of output; script functions have a handful of parameters.
inline constexpr std::int32_t kMaxFunctionParameters = 255;

struct TAsmInstruction {
    std::string_view Mnemonic;  // lower case
    int Index;                  // into kInstructionWords
    int OperandCount;
    std::array<TOperandKind, 3> Operands;
    bool SemicolonRequired;     // `if` and `else` take a following ";" when present
};

// The mnemonic's instruction, compared without regard to case; nullptr for any
// other word (a game-function call).
const TAsmInstruction* FindInstruction(std::string_view mnemonic) noexcept;

}  // namespace vexmar
