// The IFF source compiler: turns IFF source text (IFF blocks of nested forms and
// chunks with typed values, const and type sections, WCP_ASM script blocks) into
// one binary IFF file per IFF block, handed to the caller through OnOutput.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include "platform/SourceLocation.h"
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "iffsource/Assembler.h"
#include "scanner/Scanner.h"

namespace vexmar {

class EIffCompiler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    EIffCompiler(const std::string& message, std::string text, std::int32_t line, std::int32_t column)
        : std::runtime_error(message), Text(std::move(text)), Line(line), Column(column) {}

    // An error in the text: its own words and its place in the text (Line 0
    // for an error without a place, such as a missing input file).
    std::string Text;
    std::int32_t Line = 0;
    std::int32_t Column = 0;
    // For a text linked from a compiled unit: the source file and line that
    // produced the failing line; empty when not known.
    std::string SourceFile;
    std::int32_t SourceLine = 0;
    std::int32_t SourceColumn = 0;  // 0 when not known
};

// Integer value of a number text: an optional sign, then decimal digits that fit
// 32 bits signed, or "$" and one to eight hex digits giving any 32-bit pattern.
std::optional<std::int32_t> IffIntValue(std::string_view text) noexcept;
// Floating-point value of a number text ("1", "-0.5", "1.5e-3"), always with "."
// as the decimal point; empty when the text is no number or out of range.
std::optional<float> IffFloatValue(std::string_view text) noexcept;
std::optional<double> IffDoubleValue(std::string_view text) noexcept;

class TIffCompiler {
public:
    // kind is 0 for every message this class sends.
    using TMessageProc = std::function<void(int kind, const std::string& text)>;
    // Borrows the complete binary file of one IFF block; called once per block.
    using TOutputProc = std::function<void(const std::string& stream, const std::string& outputName)>;

    TIffCompiler();
    ~TIffCompiler();
    TIffCompiler(const TIffCompiler&) = delete;
    TIffCompiler& operator=(const TIffCompiler&) = delete;

    // Optional: without it messages are dropped.
    TMessageProc OnMessage;
    // Required once an IFF block ends.
    TOutputProc OnOutput;
    // Read the plain instruction lines of a function body and the plain
    // values of a chunk in one pass (the bytes and errors are the
    // same without; off reads every token alone).
    bool PlainLines = true;
    // Optional: told the name of every file whose bytes a `file` value copies.
    std::function<void(const std::string& fileName)> OnInput;

    const std::string& InputFile() const { return inputFile_; }
    // Raises EIffCompiler "NAME doesn't exist" when there is no such file. The
    // name may use "\" or "/".
    void SetInputFile(const std::string& fileName);

    // Compiles the input file. An error in the text is sent to OnMessage with its
    // line and raised as EIffCompiler; it ends the run, and the IFF blocks before
    // it have already been handed to OnOutput.
    void Compile();
    // Compiles a text held in memory, as Compile does the input file.
    void CompileText(std::string_view text);
    // As CompileText, and frees the text (leaving it empty) as soon as the
    // scanner holds its own prepared copy, so that the two are not kept
    // together for the whole run.
    void CompileAndRelease(std::string&& text);

private:
    class TOutputWriter;
    enum class TValueType : std::uint8_t;
    using TNameTable = std::unordered_map<std::uint32_t, std::string>;

    // load gives the scanner its text.
    void Run(const std::function<void(TScanner&)>& load);
    // Top level and IFF blocks.
    void CompileIffBlock();
    void CompileConstSection();
    void CompileTypeSection();
    void OpenFormBlock();
    void CompileForm();
    void CompileChunk();
    std::uint32_t ReadChunkId();
    void CompileValueItem();
    bool CompilePlainValues();
    void CompileValue(TValueType type);
    // count values of a byte, word or long type.
    void WriteInteger(TValueType type, std::int32_t count);
    // A floating-point value: a number, or an identifier naming a constant.
    template <typename T>
    T ReadReal();
    void WriteDouble(double value);
    void WriteCString();
    void WriteCrc32();
    void CopyFile(TSourceLocation where = TSourceLocation::current());

    // Script assembler (Assembler.cpp).
    void AssembleBlock();
    void DefineRegisters();
    void AssembleFunction();
    void AssembleBody();
    void AssembleInstruction(const TAsmInstruction& instruction);
    bool AssemblePlainInstruction();
    bool ReadPlainOperand(const char* text, std::size_t& i, TOperandKind kind, std::uint32_t& word);
    void AssembleGameCall(std::string_view name);
    std::uint32_t ReadOperand(TOperandKind kind);
    int PlainRegister(std::string_view token) const;

    // Tokens, as views into the scanner's text (valid for the run).
    std::string_view Next();
    std::string_view Peek();
    TTokenKind Kind() const { return scanner_->TokenKind(); }
    bool TakeIf(std::string_view text);
    bool TakeClosingBrace();
    void Expect(std::string_view text, TSourceLocation where = TSourceLocation::current());
    // An identifier or a string; anything else is the expected-error with `part`.
    std::string_view ReadName(std::string_view part, TSourceLocation where = TSourceLocation::current());
    std::uint32_t ReadId(TSourceLocation where = TSourceLocation::current());
    std::int32_t ReadInteger(TSourceLocation where = TSourceLocation::current());
    // A number or identifier token with a leading "+" or "-" joined; returns the
    // kind of the last token. A joined text lives in signed_ until the next call.
    TTokenKind ReadSignedToken(std::string_view& text);
    void WriteLong(std::uint32_t value);
    // At most kMaxGameArguments + 1 values.
    void WriteLongs(const std::uint32_t* values, std::size_t count);
    // Writes a 4-byte zero and returns its position.
    std::int64_t WritePlaceholder();
    // Writes the number of bytes after the placeholder over it.
    void PatchLength(std::int64_t placeholder);

    // Constants and type aliases: keyed by the name hash of the lower-cased name,
    // the first definition of a name wins.
    std::uint32_t Key(std::string_view name);
    void Define(TNameTable& table, std::string_view name, std::string text);
    const std::string* Find(const TNameTable& table, std::string_view name);
    std::string_view Substitute(std::string_view text);

    // Sends "[error] line N: text" and the place it was raised, then raises.
    [[noreturn]] void Error(const std::string& text, TSourceLocation where = TSourceLocation::current());
    // "expected PART, but found FOUND"
    [[noreturn]] void ExpectedError(std::string_view part, std::string_view found,
                                    TSourceLocation where = TSourceLocation::current());
    // A comment or string that runs to the end of the text, at its line.
    [[noreturn]] void ScanError(const EScanError& e, TSourceLocation where = TSourceLocation::current());

    std::string inputFile_;
    std::string outputName_;
    std::unique_ptr<TScanner> scanner_;
    std::unique_ptr<TOutputWriter> writer_;
    TNameTable constants_;
    TNameTable types_;
    std::string signed_;
    // A bit for the length and first letter of each name in constants_ or
    // types_ (NameBit): most words are no defined name and skip the lookup.
    std::uint64_t nameBits_ = 0;
    // The register names are in constants_ (they are never replaced, so
    // defining them once per run is enough).
    bool registersDefined_ = false;
    // Bit n set when "vn" stands for register n itself, as it does unless a
    // constant of that name was defined first: such an operand is read
    // without a lookup.
    std::uint32_t plainRegisters_ = 0;
};

}  // namespace vexmar
