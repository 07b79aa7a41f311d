#include "iffsource/IffCompiler.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "iff/IffId.h"
#include "iff/IffWriter.h"
#include "iff/crc32.h"
#include "iffsource/IffWords.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace vexmar {

// The memory-mode writer of one IFF block. The assembler writes a function's
// code length over its placeholder once the body is done, straight into the
// stream: the placeholder's bytes were already counted in the chunk size.
class TIffCompiler::TOutputWriter final : public TIffWriter {
public:
    TOutputWriter() : TIffWriter("_vexmar.iff", wmMemory) {}

    // WriteLong without the virtual call: this class is final.
    void PutLong(std::uint32_t value) {
        const std::array<unsigned char, 4> bytes = {
            static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        Write(bytes.data(), bytes.size());
    }

    // Up to one game call's words in one write.
    void PutLongs(const std::uint32_t* values, std::size_t count) {
        if constexpr (std::endian::native == std::endian::little) {
            Write(values, 4 * count);  // already the bytes of the stream
            return;
        }
        std::array<unsigned char, 4 * (kMaxGameArguments + 1)> bytes;
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<unsigned char>(values[i] >> (8 * k));
        }
        Write(bytes.data(), 4 * count);
    }

    void PatchLong(std::int64_t offset, std::uint32_t value) {
        const std::array<unsigned char, 4> bytes = {
            static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        StreamPatch(offset, bytes.data(), bytes.size());
    }
};

enum class TIffCompiler::TValueType : std::uint8_t { Byte, Word, Long, Float, Double, Crc32, CString, WcpAsm, File };

namespace {

struct TTypeWord {
    std::string_view word;  // upper case
    int type;
};

constexpr std::array<TTypeWord, 9> kTypeWords = {{
    {"BYTE", 0}, {"WORD", 1}, {"LONG", 2}, {"FLOAT", 3}, {"DOUBLE", 4},
    {"CRC32", 5}, {"CSTRING", 6}, {"WCP_ASM", 7}, {"FILE", 8},
}};

// A word of up to seven characters and its length as one number, upper
// case, so a type word is found by comparing numbers; 0 for a longer word.
constexpr std::uint64_t PackedUpper(std::string_view word) {
    if (word.size() > 7) return 0;
    std::uint64_t key = 0;
    for (const char c : word) {
        key = key << 8 | static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return key << 8 | word.size();  // the length keeps "A\0" apart from "A"
}

const TTypeWord* FindTypeWord(std::string_view word) {
    static constexpr auto kKeys = [] {
        std::array<std::uint64_t, kTypeWords.size()> keys{};
        for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = PackedUpper(kTypeWords[i].word);
        return keys;
    }();
    const std::uint64_t key = PackedUpper(word);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i] == key) return &kTypeWords[i];
    }
    return nullptr;
}

bool IsName(TTokenKind kind) { return kind == tkIdentifier || kind == tkString; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of each hex digit character, -1 for any other.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
    std::array<std::int8_t, 256> digits{};
    for (int c = 0; c < 256; ++c) {
        digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(
            c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1);
    }
    return digits;
}();

int HexDigit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }

// One of 64 bits for a name's length and its first letter in lower case.
std::uint64_t NameBit(std::string_view name) {
    const unsigned first = name.empty() ? 0u : static_cast<unsigned char>(LowerWordChar(name[0]));
    return std::uint64_t{1} << ((std::min<std::size_t>(name.size(), 63) * 13 + first) & 63);
}

// Removes a leading sign; true when it was "-".
bool TakeSign(std::string_view& text) {
    if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
    const bool negative = text[0] == '-';
    text.remove_prefix(1);
    return negative;
}

template <typename T>
std::optional<T> RealValue(std::string_view text) noexcept {
    const bool negative = TakeSign(text);
    if (text.empty() || !IsDigit(text[0])) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

// Why an input text cannot be read: the designed "doesn't exist" when there is
// nothing of that name, else what it is instead of a file.
std::string MissingInput(const std::string& name) {
    const auto resolved = ResolveExisting(NormalizeSeparators(name));
    if (!resolved) return name + " doesn't exist";
    std::error_code error;
    if (std::filesystem::is_directory(*resolved, error)) return "cannot read file " + name + ": " + SystemReason(EISDIR);
    return "cannot read file " + name + ": not a regular file";
}

}  // namespace

std::optional<std::int32_t> IffIntValue(std::string_view text) noexcept {
    // Up to nine decimal digits always fit: the common case, read directly.
    if (!text.empty() && text.size() <= 9 && IsDigit(text[0])) {
        std::int32_t value = 0;
        for (const char c : text) {
            if (!IsDigit(c)) return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    }
    // So does "$" and up to eight hex digits, the other common case.
    if (text.size() >= 2 && text.size() <= 9 && text[0] == '$') {
        std::uint32_t bits = 0;
        for (const char c : text.substr(1)) {
            const int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            bits = bits << 4 | static_cast<std::uint32_t>(digit);
        }
        return static_cast<std::int32_t>(bits);
    }
    const bool negative = TakeSign(text);
    const bool hex = !text.empty() && text[0] == '$';
    if (hex) text.remove_prefix(1);
    if (text.empty() || (hex && text.size() > 8)) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, hex ? 16 : 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!hex && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

std::optional<float> IffFloatValue(std::string_view text) noexcept { return RealValue<float>(text); }

std::optional<double> IffDoubleValue(std::string_view text) noexcept { return RealValue<double>(text); }

TIffCompiler::TIffCompiler() = default;
TIffCompiler::~TIffCompiler() = default;

void TIffCompiler::SetInputFile(const std::string& fileName) {
    if (!ExistingRegularFile(fileName)) throw EIffCompiler(MissingInput(fileName));
    inputFile_ = fileName;
}

// The file's bytes are read straight into the scanner's buffer.
void TIffCompiler::Compile() {
    const auto path = ExistingRegularFile(inputFile_);
    if (!path) throw EIffCompiler(MissingInput(inputFile_));
    Run([&path](TScanner& scanner) {
        try {
            TFileReader file(*path);
            scanner.SetTextFrom(file.Size(), [&file](char* buffer, std::size_t room) { return file.Read(buffer, room); });
        } catch (const EPlatform& e) {
            throw EIffCompiler(e.what());
        }
    });
}

void TIffCompiler::CompileText(std::string_view text) {
    Run([text](TScanner& scanner) { scanner.SetText(text); });
}

void TIffCompiler::CompileAndRelease(std::string&& text) {
    Run([&text](TScanner& scanner) {
        scanner.SetText(text);
        std::string().swap(text);
    });
}

void TIffCompiler::Run(const std::function<void(TScanner&)>& load) {
    // Tables, scanner and writer live for one run; an error frees them too.
    struct TRunState {
        TIffCompiler& self;
        ~TRunState() {
            self.writer_.reset();
            self.scanner_.reset();
            self.constants_.clear();
            self.types_.clear();
        }
    } state{*this};
    constants_.clear();
    types_.clear();
    nameBits_ = 0;
    registersDefined_ = false;
    plainRegisters_ = 0;
    scanner_ = CreateScanner();
    scanner_->SetLineMarkers(true);
    scanner_->SetRaiseFaults(true);
    load(*scanner_);
    for (;;) {
        const std::string_view word = Next();
        if (Kind() == tkEndOfText) break;
        if (SameWord(word, "IFF")) {
            CompileIffBlock();
        } else if (!SameWord(word, "TRE") && !SameWord(word, "FLAT")) {
            ExpectedError("IFF, TRE or FLAT", word);
        }
    }
}

void TIffCompiler::CompileIffBlock() {
    outputName_ = NormalizeSeparators(ReadName("<filename>"));
    writer_ = std::make_unique<TOutputWriter>();
    // A binary block is smaller than its text: half the text is room enough
    // for most, and room never written costs no memory.
    writer_->ReserveMemory(scanner_->Source().size() / 2);
    Expect("{");
    for (;;) {
        const std::string_view next = Peek();
        if (next == "}") break;
        if (SameWord(next, "form")) {
            CompileForm();
        } else if (SameWord(next, "const")) {
            CompileConstSection();
        } else if (SameWord(next, "type")) {
            CompileTypeSection();
        } else {
            Next();
            ExpectedError("CONST, TYPE or FORM", next);
        }
    }
    Next();
    if (!OnOutput) Error("Output callback not assigned!");
    OnOutput(writer_->Memory(), outputName_);
    writer_->Discard();
    writer_.reset();
}

void TIffCompiler::CompileConstSection() {
    Next();
    do {
        const std::string_view name = ReadName("<name>");
        Expect("=");
        Define(constants_, name, std::string(Next()));
    } while (TakeIf(","));
}

void TIffCompiler::CompileTypeSection() {
    Next();
    do {
        const std::string_view name = ReadName("<name>");
        Expect("=");
        Define(types_, name, std::string(ReadName("<name>")));
    } while (TakeIf(","));
}

void TIffCompiler::OpenFormBlock() {
    Next();
    writer_->OpenForm(ReadId());
    Expect("{");
}

// Nested forms are followed with a depth count instead of recursion, so any
// depth of nesting in the text is safe.
void TIffCompiler::CompileForm() {
    OpenFormBlock();
    for (int depth = 1; depth > 0;) {
        const std::string_view next = Peek();
        if (SameWord(next, "form")) {
            OpenFormBlock();
            ++depth;
        } else if (SameWord(next, "chunk")) {
            CompileChunk();
        } else if (SameWord(next, "file")) {
            Next();
            CopyFile();
        } else {
            Next();
            if (next != "}") ExpectedError("form or chunk", LowerCase(next));
            writer_->CloseForm();
            --depth;
        }
    }
}

void TIffCompiler::CompileChunk() {
    Next();
    writer_->OpenChunk(ReadChunkId());
    Expect("{");
    while (!TakeClosingBrace()) {
        if (!PlainLines || !CompilePlainValues()) CompileValueItem();
    }
    writer_->CloseChunk();
}

std::uint32_t TIffCompiler::ReadChunkId() {
    Peek();
    if (Kind() != tkNumber) return ReadId();
    return static_cast<std::uint32_t>(ReadInteger());
}

void TIffCompiler::CompileValueItem() {
    std::string_view word = Next();
    if (const std::string* alias = Find(types_, word)) word = *alias;
    const TTypeWord* found = FindTypeWord(word);
    if (!found) ExpectedError("<type>", UpperCase(word));
    std::int32_t count = 1;
    if (TakeIf("[")) {
        count = ReadInteger();
        Expect("]");
    }
    const auto type = static_cast<TValueType>(found->type);
    if (type == TValueType::Byte || type == TValueType::Word || type == TValueType::Long) {
        WriteInteger(type, count);
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        CompileValue(type);
        TakeIf(",");
    }
}

void TIffCompiler::CompileValue(TValueType type) {
    switch (type) {
        case TValueType::Byte:
        case TValueType::Word:
        case TValueType::Long: WriteInteger(type, 1); break;
        case TValueType::Float: writer_->WriteFloat(ReadReal<float>()); break;
        case TValueType::Double: WriteDouble(ReadReal<double>()); break;
        case TValueType::Crc32: WriteCrc32(); break;
        case TValueType::CString: WriteCString(); break;
        case TValueType::WcpAsm: AssembleBlock(); break;
        case TValueType::File: CopyFile(); break;
    }
}

// The values of a run, each followed by an optional ",", are collected and
// written a buffer at a time.
void TIffCompiler::WriteInteger(TValueType type, std::int32_t count) {
    const std::size_t size = type == TValueType::Long ? 4 : type == TValueType::Word ? 2 : 1;
    std::array<unsigned char, 256> bytes;
    std::size_t used = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t value = ReadInteger();
        if (size < 4 && (value < 0 || value > (size == 1 ? 0xFF : 0xFFFF))) {
            Error(size == 1 ? "value doesn't fit into a byte" : "value doesn't fit into a word");
        }
        const auto bits = static_cast<std::uint32_t>(value);
        for (std::size_t k = 0; k < size; ++k) bytes[used + k] = static_cast<unsigned char>(bits >> (8 * k));
        used += size;
        if (used > bytes.size() - 4) {
            writer_->Write(bytes.data(), used);
            used = 0;
        }
        TakeIf(",");
    }
    if (used > 0) writer_->Write(bytes.data(), used);
}

namespace {

bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || IsDigit(c); }
bool IsSign(char c) { return c == '-' || c == '+'; }

// A character a plain number value starts with; no "[" or "," follows a
// value at it.
bool StartsValue(char c) { return IsDigit(c) || IsSign(c) || c == '$'; }

// Where a token surely ends: no blank or mark here can run on into it.
bool EndsValue(char c) { return c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '}'; }

// The end of a number token at text[i] whose every character is a digit
// (or, after "$", a hex digit) and which surely ends there; 0 otherwise.
std::size_t PlainIntegerEnd(const char* text, std::size_t i) {
    const bool hex = text[i] == '$';
    const std::size_t digits = hex ? i + 1 : i;
    std::size_t end = digits;
    if (hex) {
        while (HexDigit(text[end]) >= 0) ++end;
    } else {
        while (IsDigit(text[end])) ++end;
    }
    return end > digits && EndsValue(text[end]) ? end : 0;
}

// The end of a number token at text[i] as the scanner reads one that starts
// with a digit, exponent sign included, where it surely ends; 0 otherwise.
std::size_t PlainRealEnd(const char* text, std::size_t i) {
    if (!IsDigit(text[i])) return 0;
    std::size_t end = i + 1;
    while (HexDigit(text[end]) >= 0 || text[end] == '.') ++end;
    if (IsSign(text[end]) && (text[end - 1] == 'E' || text[end - 1] == 'e')) {
        ++end;
        while (IsDigit(text[end])) ++end;
    }
    return EndsValue(text[end]) ? end : 0;
}

// The end of a string token at text[i] on one line that surely ends there; 0
// otherwise.
std::size_t PlainStringEnd(const char* text, std::size_t i) {
    if (text[i] != '"') return 0;
    std::size_t end = i + 1;
    for (; text[end] != '"'; ++end) {
        if (text[end] == '\0' || text[end] == '\r' || text[end] == '\n') return 0;
    }
    return EndsValue(text[end + 1]) ? end + 1 : 0;
}

template <typename T>
void PutBytes(unsigned char* bytes, T bits) {
    for (std::size_t k = 0; k < sizeof(T); ++k) bytes[k] = static_cast<unsigned char>(bits >> (8 * k));
}

}  // namespace

// An item whose type word, count and leading values lie on one line in their
// plain form: those values are read in one pass, and the token path takes
// over at the first value it is unsure of, so the bytes, errors and places
// are the token path's. False, with nothing read, when the item does not
// start that way.
bool TIffCompiler::CompilePlainValues() {
    const char* text = scanner_->TextAhead().data();
    if (!IsWordStart(text[0])) return false;
    std::size_t i = 1;
    while (IsWordChar(text[i])) ++i;
    const std::string_view word(text, i);
    const TTypeWord* found = FindTypeWord(word);
    if (!found || Find(types_, word)) return false;
    const auto type = static_cast<TValueType>(found->type);
    if (type == TValueType::WcpAsm || type == TValueType::File) return false;
    std::size_t last = i;  // length of the last token taken
    std::int32_t count = 1;
    if (text[i] == '[') {
        std::size_t k = i + 1;
        count = 0;
        while (IsDigit(text[k]) && k - i <= 4) count = count * 10 + (text[k++] - '0');
        if (k == i + 1 || text[k] != ']') return false;
        i = k + 1;
        last = 1;
    } else if (text[i] != ' ' || (!StartsValue(text[i + 1]) && !IsWordStart(text[i + 1]) &&
                                  PlainStringEnd(text, i + 1) == 0)) {
        // A "[" may follow further on; the token path looks for it past a
        // string, which it reads then.
        return false;
    }
    const bool integer = type == TValueType::Byte || type == TValueType::Word || type == TValueType::Long;
    const std::int32_t high = type == TValueType::Byte ? 0xFF : type == TValueType::Word ? 0xFFFF : -1;
    std::array<unsigned char, 256> bytes;
    std::size_t used = 0;
    std::int32_t done = 0;
    std::size_t taken = i;  // the text read so far, up to the last value
    while (done < count && used + 8 <= bytes.size()) {
        std::size_t at = taken;
        if (done > 0) {
            // As the token path takes an optional "," after each value.
            if (text[at] == ',') {
                ++at;
            } else if (text[at] == ' ' && text[at + 1] == ',') {
                at += 2;
            }
        }
        if (text[at] == ' ') ++at;
        // A sign is a token of its own, joined to the number after it.
        const std::size_t start = at;
        const std::size_t number = integer || type == TValueType::Float || type == TValueType::Double
                                       ? start + (IsSign(text[start]) ? 1 : 0)
                                       : start;
        std::size_t end = 0;
        if (integer) {
            end = PlainIntegerEnd(text, number);
            if (end == 0) break;
            std::optional<std::int32_t> value;
            if (text[number] != '$' && end - number <= 9) {
                // Nine digits always fit: the value is read as it is found.
                std::int32_t digits = 0;
                for (std::size_t k = number; k < end; ++k) digits = digits * 10 + (text[k] - '0');
                value = text[start] == '-' ? -digits : digits;
            } else {
                value = IffIntValue(std::string_view(text + start, end - start));
            }
            if (!value || (high >= 0 && (*value < 0 || *value > high))) break;
            const auto bits = static_cast<std::uint32_t>(*value);
            if (type == TValueType::Long) PutBytes(bytes.data() + used, bits);
            else if (type == TValueType::Word) PutBytes(bytes.data() + used, static_cast<std::uint16_t>(bits));
            else bytes[used] = static_cast<unsigned char>(bits);
            used += type == TValueType::Long ? 4 : type == TValueType::Word ? 2 : 1;
        } else if (type == TValueType::Float || type == TValueType::Double) {
            end = PlainRealEnd(text, number);
            if (end == 0) break;
            const std::string_view token(text + start, end - start);
            if (type == TValueType::Float) {
                const std::optional<float> value = RealValue<float>(token);
                if (!value) break;
                PutBytes(bytes.data() + used, std::bit_cast<std::uint32_t>(*value));
                used += 4;
            } else {
                const std::optional<double> value = RealValue<double>(token);
                if (!value) break;
                PutBytes(bytes.data() + used, std::bit_cast<std::uint64_t>(*value));
                used += 8;
            }
        } else {
            // A quoted text, or a name for a hash; a cstring's text may be a
            // constant's name, left to the token path.
            end = PlainStringEnd(text, start);
            std::string_view token;
            if (end != 0) {
                token = std::string_view(text + start + 1, end - start - 2);
            } else if (type == TValueType::Crc32 && IsWordStart(text[start])) {
                end = start + 1;
                while (IsWordChar(text[end])) ++end;
                if (!EndsValue(text[end])) break;
                token = std::string_view(text + start, end - start);
            } else {
                break;
            }
            if (type == TValueType::Crc32) {
                PutBytes(bytes.data() + used, NameHash(token));
                used += 4;
            } else {
                if (Find(constants_, token)) break;
                if (used > 0) writer_->Write(bytes.data(), used);
                used = 0;
                writer_->WriteCString(token);
            }
        }
        ++done;
        taken = end;
        last = end - number;
    }
    scanner_->Advance(taken, last);
    if (used > 0) writer_->Write(bytes.data(), used);
    if (done > 0) TakeIf(",");
    if (done == count) return true;
    if (integer) {
        WriteInteger(type, count - done);
        return true;
    }
    for (std::int32_t k = done; k < count; ++k) {
        CompileValue(type);
        TakeIf(",");
    }
    return true;
}

template <typename T>
T TIffCompiler::ReadReal() {
    std::string_view text;
    const TTokenKind kind = ReadSignedToken(text);
    std::optional<T> value;
    if (kind == tkIdentifier) {
        value = RealValue<T>(Substitute(text));
        if (!value) Error(std::string(text) + ") is not a valid floating point value.");
    } else if (kind == tkNumber) {
        value = RealValue<T>(text);
    }
    if (!value) Error(std::string(text) + " is not a valid floating point value.");
    return *value;
}

void TIffCompiler::WriteDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    WriteLong(static_cast<std::uint32_t>(bits));
    WriteLong(static_cast<std::uint32_t>(bits >> 32));
}

void TIffCompiler::WriteCString() {
    const std::string_view text = Next();
    if (!IsName(Kind())) ExpectedError("<string>", text);
    writer_->WriteCString(Substitute(text));
}

// Any one token, hashed exactly as written; the end of the text is no token.
void TIffCompiler::WriteCrc32() {
    const std::string_view text = Next();
    if (Kind() == tkEndOfText) ExpectedError("<name>", text);
    writer_->WriteCRC(text);
}

void TIffCompiler::CopyFile(TSourceLocation where) {
    const std::string name(ReadName("<name>", where));
    std::optional<std::string> bytes;
    if (const auto path = ExistingRegularFile(name)) {
        try {
            bytes = ReadFileBytes(*path);
            if (OnInput) OnInput(*path);
        } catch (const EPlatform&) {
        }
    }
    if (!bytes) Error("Couldn't find file " + name, where);
    writer_->Write(bytes->data(), bytes->size());
}

// ---- tokens ------------------------------------------------------------------

std::string_view TIffCompiler::Next() {
    try {
        return scanner_->NextTokenView();
    } catch (const EScanError& e) {
        ScanError(e);
    }
}

std::string_view TIffCompiler::Peek() {
    try {
        return scanner_->PeekView();
    } catch (const EScanError& e) {
        ScanError(e);
    }
}

// Reported at the line where the comment or string starts.
void TIffCompiler::ScanError(const EScanError& e, TSourceLocation where) {
    scanner_->SetLine(e.Line());
    Error(e.what(), where);
}

// Peek() == "}" and the "}" taken, without the peek where the next token's
// first character shows it: a token starting with any character but a quote
// is "}" exactly when it is that character. A string (which may spell it) and
// the end of the text are peeked.
bool TIffCompiler::TakeClosingBrace() {
    const char first = scanner_->TextAhead().data()[0];
    if (first == '}') {
        scanner_->Advance(1, 1);
        return true;
    }
    if (first != '"' && first != '\0') return false;
    if (Peek() != "}") return false;
    Next();
    return true;
}

bool TIffCompiler::TakeIf(std::string_view text) {
    if (text.size() == 1) {
        if (const std::optional<bool> taken = scanner_->TakePunctuation(text[0])) return *taken;
    }
    // A quoted "[" or "," is a value, not the sign it spells.
    if (!SameBytes(Peek(), text) || Kind() == tkString) return false;
    Next();
    return true;
}

void TIffCompiler::Expect(std::string_view text, TSourceLocation where) {
    const std::string_view found = Next();
    if (!SameBytes(found, text)) ExpectedError(text, found, where);
}

std::string_view TIffCompiler::ReadName(std::string_view part, TSourceLocation where) {
    const std::string_view name = Next();
    if (!IsName(Kind())) ExpectedError(part, name, where);
    return name;
}

std::uint32_t TIffCompiler::ReadId(TSourceLocation where) {
    const std::string_view name = ReadName("<name>", where);
    if (name.size() < 4) ExpectedError("<name>", name, where);
    return IffId(name);
}

TTokenKind TIffCompiler::ReadSignedToken(std::string_view& text) {
    text = Next();
    if (Kind() == tkOperator && (text == "+" || text == "-")) {
        const std::string_view number = Next();
        signed_.assign(1, text[0]);
        signed_.append(number);
        text = signed_;
    }
    return Kind();
}

// A signed identifier is looked up with its sign, and so is never a constant.
std::int32_t TIffCompiler::ReadInteger(TSourceLocation where) {
    std::string_view text;
    const TTokenKind kind = ReadSignedToken(text);
    std::optional<std::int32_t> value;
    if (kind == tkNumber) {
        value = IffIntValue(text);
    } else if (kind == tkIdentifier) {
        value = IffIntValue(Substitute(text));
    }
    if (!value) Error(std::string(text) + " is not a valid integer value.", where);
    return *value;
}

void TIffCompiler::WriteLong(std::uint32_t value) { writer_->PutLong(value); }

void TIffCompiler::WriteLongs(const std::uint32_t* values, std::size_t count) { writer_->PutLongs(values, count); }

std::int64_t TIffCompiler::WritePlaceholder() {
    const std::int64_t position = writer_->GetPosition();
    WriteLong(0);
    return position;
}

void TIffCompiler::PatchLength(std::int64_t placeholder) {
    writer_->PatchLong(placeholder, static_cast<std::uint32_t>(writer_->GetPosition() - placeholder - 4));
}

// ---- constants and type aliases ----------------------------------------------

std::uint32_t TIffCompiler::Key(std::string_view name) { return LowerNameHash(name); }

void TIffCompiler::Define(TNameTable& table, std::string_view name, std::string text) {
    nameBits_ |= NameBit(name);
    table.try_emplace(Key(name), std::move(text));
}

const std::string* TIffCompiler::Find(const TNameTable& table, std::string_view name) {
    if (table.empty() || (nameBits_ & NameBit(name)) == 0) return nullptr;
    const auto it = table.find(Key(name));
    return it == table.end() ? nullptr : &it->second;
}

std::string_view TIffCompiler::Substitute(std::string_view text) {
    const std::string* constant = Find(constants_, text);
    return constant ? std::string_view(*constant) : text;
}

// ---- errors ------------------------------------------------------------------

void TIffCompiler::Error(const std::string& text, TSourceLocation where) {
    const std::int32_t line = scanner_ ? scanner_->Line() : 0;
    const std::string message = "[error] line " + std::to_string(line) + ": " + text;
    if (OnMessage) {
        OnMessage(0, message);
        OnMessage(0, "  raised in " + RoutineName(where, "TIffCompiler") + ", line " + std::to_string(where.line()));
    }
    throw EIffCompiler(message, text, line, scanner_ ? scanner_->TokenColumn() : 0);
}

void TIffCompiler::ExpectedError(std::string_view part, std::string_view found, TSourceLocation where) {
    Error("expected " + std::string(part) + ", but found " + std::string(found), where);
}

}  // namespace vexmar
