// The script assembler: encodes the WCP_ASM blocks of IFF source text into the
// function records of the game's script machine, word by word as it reads, so
// no function is ever held in memory whole.
#include "iffsource/Assembler.h"

#include <algorithm>
#include <array>
#include <utility>

#include "iff/IffId.h"
#include "iff/crc32.h"
#include "iffsource/IffCompiler.h"
#include "iffsource/IffWords.h"
#include "platform/Paths.h"

namespace vexmar {

namespace {

constexpr TOperandKind V = TOperandKind::Value;
constexpr TOperandKind C = TOperandKind::Constant;
constexpr TOperandKind L = TOperandKind::Label;

constexpr std::size_t kLongestMnemonic = 6;

// Characters as the scanner classes them, one table lookup each.
enum : std::uint8_t { kNameStart = 1, kDecimal = 2, kNumberPart = 4 };

constexpr std::array<std::uint8_t, 256> CharClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        classes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(
            (letter || c == '_' ? kNameStart : 0) | (digit ? kDecimal : 0) | (digit || hex || c == '.' ? kNumberPart : 0));
    }
    return classes;
}

constexpr std::array<std::uint8_t, 256> kCharClasses = CharClasses();

constexpr bool IsClass(char c, std::uint8_t cls) { return (kCharClasses[static_cast<unsigned char>(c)] & cls) != 0; }
constexpr bool IsNameStart(char c) { return IsClass(c, kNameStart); }
constexpr bool IsDecimalDigit(char c) { return IsClass(c, kDecimal); }
constexpr bool IsNameChar(char c) { return IsClass(c, kNameStart | kDecimal); }
// A number token runs on over these.
constexpr bool IsNumberPart(char c) { return IsClass(c, kNumberPart); }
// IffIntValue reads up to nine digits directly.
constexpr std::size_t kPlainDigits = 9;

// Sorted by mnemonic for the lookup.
constexpr std::array<TAsmInstruction, 25> kInstructions = {{
    {"addc", 0, 3, {V, V, C}, true},   {"addv", 1, 3, {V, V, V}, true},  {"alloc", 2, 1, {C}, true},
    {"andv", 3, 3, {V, V, V}, true},   {"call", 4, 2, {V, C}, true},     {"divc", 5, 3, {V, V, C}, true},
    {"divv", 6, 3, {V, V, V}, true},   {"else", 21, 0, {}, false},       {"goto", 7, 1, {L}, true},
    {"if", 20, 1, {V}, false},         {"label", 8, 1, {L}, true},       {"movc", 9, 2, {V, C}, true},
    {"movv", 10, 2, {V, V}, true},     {"mulc", 11, 3, {V, V, C}, true}, {"mulv", 19, 3, {V, V, V}, true},
    {"op", 12, 3, {V, C, C}, true},    {"opc", 12, 3, {V, C, C}, true},  {"opv", 13, 3, {V, C, V}, true},
    {"orv", 14, 3, {V, V, V}, true},   {"push", 15, 1, {V}, true},       {"return", 16, 1, {V}, true},
    {"subc", 17, 3, {V, V, C}, true},  {"subv", 18, 3, {V, V, V}, true}, {"xorc", 24, 3, {V, V, C}, true},
    {"xorv", 25, 3, {V, V, V}, true},
}};

constexpr bool TableIsConsistent() {
    for (std::size_t i = 0; i < kInstructions.size(); ++i) {
        const TAsmInstruction& entry = kInstructions[i];
        if (i > 0 && !(kInstructions[i - 1].Mnemonic < entry.Mnemonic)) return false;
        if (entry.Mnemonic.size() > kLongestMnemonic) return false;
        if ((kInstructionWords[static_cast<std::size_t>(entry.Index)] & 0xFF) != 4u * static_cast<unsigned>(entry.OperandCount)) {
            return false;
        }
    }
    return true;
}
static_assert(TableIsConsistent(), "instructions must be sorted and match their words' operand bytes");

// A mnemonic of up to eight characters as one number, its first character
// highest: numbers compare as the mnemonics do, shorter before longer.
constexpr std::uint64_t PackedMnemonic(std::string_view word) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        key = key << 8 | (i < word.size() ? static_cast<unsigned char>(LowerWordChar(word[i])) : 0u);
    }
    return key;
}

constexpr std::array<std::uint64_t, kInstructions.size()> PackedMnemonics() {
    std::array<std::uint64_t, kInstructions.size()> keys{};
    for (std::size_t i = 0; i < kInstructions.size(); ++i) keys[i] = PackedMnemonic(kInstructions[i].Mnemonic);
    return keys;
}

constexpr std::array<std::uint64_t, kInstructions.size()> kPackedMnemonics = PackedMnemonics();
static_assert(std::is_sorted(kPackedMnemonics.begin(), kPackedMnemonics.end()));

// For each letter, where the mnemonics starting with it end in the sorted
// table; they start where those of the letter before end.
constexpr std::array<std::uint8_t, 27> LetterEnds() {
    std::array<std::uint8_t, 27> ends{};
    for (std::size_t letter = 0; letter < 26; ++letter) {
        std::size_t end = 0;
        while (end < kInstructions.size() && kInstructions[end].Mnemonic[0] <= static_cast<char>('a' + letter)) ++end;
        ends[letter + 1] = static_cast<std::uint8_t>(end);
    }
    return ends;
}

constexpr std::array<std::uint8_t, 27> kLetterEnds = LetterEnds();

}  // namespace

// The word is packed into a number with its letters lowered, so the few
// mnemonics of its first letter are told apart by comparing numbers.
const TAsmInstruction* FindInstruction(std::string_view mnemonic) noexcept {
    if (mnemonic.empty() || mnemonic.size() > kLongestMnemonic) return nullptr;
    const char first = LowerWordChar(mnemonic[0]);
    if (first < 'a' || first > 'z') return nullptr;
    const std::uint64_t key = PackedMnemonic(mnemonic);
    const auto begin = kPackedMnemonics.begin() + kLetterEnds[static_cast<std::size_t>(first - 'a')];
    const auto end = kPackedMnemonics.begin() + kLetterEnds[static_cast<std::size_t>(first - 'a') + 1];
    const auto it = std::find(begin, end, key);
    if (it == end) return nullptr;
    const TAsmInstruction& found = kInstructions[static_cast<std::size_t>(it - kPackedMnemonics.begin())];
    // A zero character packs as the end of the word.
    return found.Mnemonic.size() == mnemonic.size() ? &found : nullptr;
}

void TIffCompiler::AssembleBlock() {
    Expect("{");
    DefineRegisters();
    for (;;) {
        const std::string_view word = Next();
        if (word == "}") return;
        if (!SameWord(word, "func")) ExpectedError("<func>", word);
        AssembleFunction();
    }
}

// v0 .. v31 stand for the register numbers from the first WCP_ASM block of a run on.
void TIffCompiler::DefineRegisters() {
    if (std::exchange(registersDefined_, true)) return;
    for (int i = 0; i < 32; ++i) {
        const std::string number = std::to_string(i);
        const std::string name = std::string(1, 'v').append(number);
        Define(constants_, name, number);
        if (const std::string* value = Find(constants_, name); value && *value == number) {
            plainRegisters_ |= std::uint32_t{1} << i;
        }
    }
}

// The register number of an operand "v0" .. "v31" (either case, no leading
// zero) that stands for the register itself, or -1.
int TIffCompiler::PlainRegister(std::string_view token) const {
    if (token.size() < 2 || token.size() > 3 || LowerWordChar(token[0]) != 'v') return -1;
    const unsigned first = static_cast<unsigned char>(token[1]) - '0';
    if (first > 9) return -1;
    unsigned number = first;
    if (token.size() == 3) {
        const unsigned second = static_cast<unsigned char>(token[2]) - '0';
        if (first == 0 || second > 9) return -1;
        number = first * 10 + second;
        if (number > 31) return -1;
    }
    return (plainRegisters_ >> number) & 1 ? static_cast<int>(number) : -1;
}

void TIffCompiler::AssembleFunction() {
    const std::string_view name = ReadName("<name>");
    WriteLong(NameHash(name));
    WriteLong(0);
    std::int32_t count = 0;
    Peek();
    if (Kind() == tkNumber) count = ReadInteger();
    if (count > kMaxFunctionParameters) {
        Error("too many parameters for function " + std::string(name) + " (at most " + std::to_string(kMaxFunctionParameters) + ")");
    }
    WriteLong(static_cast<std::uint32_t>(count));
    for (std::int32_t i = 0; i < count; ++i) WriteLong(kParameterMarker);
    const std::int64_t placeholder = WritePlaceholder();
    AssembleBody();
    PatchLength(placeholder);
}

// Nested blocks are followed with a depth count instead of recursion; the
// function body's own braces write no words.
void TIffCompiler::AssembleBody() {
    Expect("{");
    for (int depth = 0;;) {
        if (PlainLines && AssemblePlainInstruction()) continue;
        const std::string_view word = Next();
        if (Kind() == tkString) {
            AssembleGameCall(word);  // a quoted name is always a call
        } else if (word == "{") {
            WriteLong(kInstructionWords[kBlockStartIndex]);
            ++depth;
        } else if (word == "}") {
            if (depth == 0) return;
            WriteLong(kInstructionWords[kBlockEndIndex]);
            --depth;
        } else if (Kind() == tkEndOfText) {
            ExpectedError("}", word);
        } else if (const TAsmInstruction* instruction = FindInstruction(word)) {
            AssembleInstruction(*instruction);
        } else {
            AssembleGameCall(word);
        }
    }
}

// The instruction's words are written together once its operands are read.
void TIffCompiler::AssembleInstruction(const TAsmInstruction& instruction) {
    std::array<std::uint32_t, 4> words = {kInstructionWords[static_cast<std::size_t>(instruction.Index)]};
    for (int i = 0; i < instruction.OperandCount; ++i) {
        words[static_cast<std::size_t>(i) + 1] = ReadOperand(instruction.Operands[static_cast<std::size_t>(i)]);
        TakeIf(",");
    }
    WriteLongs(words.data(), static_cast<std::size_t>(instruction.OperandCount) + 1);
    if (instruction.SemicolonRequired) {
        Expect(";");
    } else {
        TakeIf(";");
    }
}

// Most lines of a function body are an instruction with plain operands, each
// after one space, and ";" right after the last: such a line is read in one
// pass straight from the text. Anything it is not sure of (another blank, a
// comma, a sign, a constant, a quoted value, a line end before a required
// ";") is left unread for the token path, so words, errors and their places
// are the same either way.
bool TIffCompiler::AssemblePlainInstruction() {
    const char* text = scanner_->TextAhead().data();
    if (!IsNameStart(text[0])) return false;
    std::size_t i = 1;
    while (IsNameChar(text[i])) ++i;
    const TAsmInstruction* instruction = FindInstruction(std::string_view(text, i));
    if (!instruction) return false;
    std::array<std::uint32_t, 4> words = {kInstructionWords[static_cast<std::size_t>(instruction->Index)]};
    std::size_t last = 0;  // where the last token starts
    for (int k = 0; k < instruction->OperandCount; ++k) {
        if (text[i] != ' ') return false;
        last = ++i;
        const auto slot = static_cast<std::size_t>(k);
        if (!ReadPlainOperand(text, i, instruction->Operands[slot], words[slot + 1])) return false;
    }
    const std::size_t count = static_cast<std::size_t>(instruction->OperandCount) + 1;
    if (text[i] == ';') {
        scanner_->Advance(i + 1, 1);
        WriteLongs(words.data(), count);
        return true;
    }
    if (instruction->SemicolonRequired) return false;
    // As AssembleInstruction goes on after its last operand.
    scanner_->Advance(i, i - last);
    if (instruction->OperandCount > 0) TakeIf(",");
    WriteLongs(words.data(), count);
    TakeIf(";");
    return true;
}

// An operand token at text[i] as ReadOperand reads it, for the tokens whose
// word needs no further token: a register, a decimal number or a name that
// is no constant, a label as a name or in quotes on one line. i moves after it.
bool TIffCompiler::ReadPlainOperand(const char* text, std::size_t& i, TOperandKind kind, std::uint32_t& word) {
    const std::size_t start = i;
    if (kind == TOperandKind::Label) {
        std::string_view label;
        if (IsNameStart(text[i])) {
            while (IsNameChar(text[++i])) {}
            label = std::string_view(text + start, i - start);
        } else if (text[i] == '"') {
            while (text[++i] != '"') {
                if (text[i] == '\0' || text[i] == '\r' || text[i] == '\n') return false;
            }
            label = std::string_view(text + start + 1, i - start - 1);
            ++i;
        } else {
            return false;
        }
        word = label.size() == 4 ? IffId(label) : NameHash(label);
        return true;
    }
    const bool number = IsDecimalDigit(text[i]);
    if (number) {
        while (IsDecimalDigit(text[++i])) {}
        if (IsNumberPart(text[i]) || i - start > kPlainDigits) return false;
    } else if (IsNameStart(text[i])) {
        while (IsNameChar(text[++i])) {}
    } else {
        return false;
    }
    const std::string_view token(text + start, i - start);
    if (const int reg = PlainRegister(token); reg >= 0) {
        word = static_cast<std::uint32_t>(reg);
        return true;
    }
    if (Find(constants_, token)) return false;
    word = number ? static_cast<std::uint32_t>(*IffIntValue(token)) : NameHash(token);
    return true;
}

// The word is the function's name hash with its low byte replaced by 4 x the
// argument count, so the arguments (at most 16) are read before it is written.
void TIffCompiler::AssembleGameCall(std::string_view name) {
    // The word, then the arguments.
    std::array<std::uint32_t, kMaxGameArguments + 1> words{};
    std::size_t count = 0;
    for (;;) {
        const std::string_view next = Peek();
        if (next == ";") break;
        if (Kind() == tkEndOfText) ExpectedError(";", next);
        const std::uint32_t argument = ReadOperand(TOperandKind::Value);
        if (count == kMaxGameArguments) {
            Error("too many arguments for game function " + std::string(name) + " (at most " + std::to_string(kMaxGameArguments) + ")");
        }
        words[++count] = argument;
        TakeIf(",");
    }
    Next();
    words[0] = (NameHash(name) & 0xFFFFFF00u) | static_cast<std::uint32_t>(4 * count);
    WriteLongs(words.data(), count + 1);
}

std::uint32_t TIffCompiler::ReadOperand(TOperandKind kind) {
    const std::string_view token = Next();
    if (kind == TOperandKind::Label) return token.size() == 4 ? IffId(token) : NameHash(token);
    if (const int reg = PlainRegister(token); reg >= 0) return static_cast<std::uint32_t>(reg);
    std::string_view text = Substitute(token);
    if (kind == TOperandKind::Constant && !text.empty() && (text[0] == '+' || text[0] == '-')) {
        signed_.assign(text);
        signed_ += Substitute(Next());
        text = signed_;
    }
    if (const auto value = IffIntValue(text)) return static_cast<std::uint32_t>(*value);
    return NameHash(text);
}

}  // namespace vexmar
