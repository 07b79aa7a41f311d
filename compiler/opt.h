// Peephole optimizer over the script assembly lines of one unit: folds a
// constant move into the copy that directly follows it, drops self-copies,
// folds a copy into the copy of its destination that directly follows it, and
// finally removes all comment lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/CodeList.h"
#include "compiler/LineOrigin.h"

namespace vexmar {

class TOptimizer {
 public:
  using TMessageProc = std::function<void(const std::string&)>;

  // Receives "[" + line counter + "] " + text; may be left unset.
  TMessageProc OnMessage;
  // Highest message level passed on: 1 the result, 2 the passes,
  // 3 every rewrite.
  int Verbosity = 3;

  // Replace the input by the lines of a text; CR LF, LF and a lone CR each
  // end a line, and a line end at the very end adds no empty line.
  void LoadFromText(std::string_view text);
  // Replace the input by these lines; a line that holds line ends is split
  // as the text of the lines would be.
  void LoadFromLines(const std::vector<std::string>& lines);
  // As above; when origins match the lines one for one, each output line
  // keeps the origin of the input line it came from (TakeOrigins).
  void LoadFromLines(const std::vector<std::string>& lines, const TLineOrigins* origins);
  // As above, taking a unit's code list and its origins over.
  void LoadFromList(TCodeList&& lines, TLineOrigins&& origins);

  // Runs all passes over the loaded lines (which it consumes) and leaves the
  // result in Output().
  void Run();

  std::vector<std::string> Output() const { return FOutput; }
  std::vector<std::string> TakeOutput() { return std::exchange(FOutput, {}); }
  TCodeList TakeList() { return std::exchange(FOutput, {}); }
  // The origins of the output lines; empty when none were loaded.
  TLineOrigins TakeOrigins() { return std::move(FOutputOrigins); }

 private:
  enum class TOperation : std::uint8_t { Other, Movc, Movv };

  // What the passes look at in a line, read once when the line is loaded or
  // made: the operation, the blanks in front of it, and the first two
  // operands as places in the line (the second without its first ";"), so
  // that the passes compare views instead of splitting the line into words
  // again. Only a move's operands are read.
  struct TLineForm {
    TOperation Operation = TOperation::Other;
    bool Comment = false;  // the first word starts with "//"
    bool Joined = false;   // a ";" stood inside the second operand, not at its end
    std::uint32_t Indent = 0;
    std::uint32_t FirstAt = 0, FirstSize = 0;
    std::uint32_t SecondAt = 0, SecondSize = 0;
  };
  static TLineForm ReadForm(std::string_view line);
  // The same, word by word, for a line with quotes, runs of blanks or
  // another blank than a space after the mnemonic.
  static TLineForm ReadFormByWords(std::string_view line, std::size_t indent);
  static std::string_view First(std::string_view line, const TLineForm& form) {
    return line.substr(form.FirstAt, form.FirstSize);
  }
  // The second operand; a joined one is made in `scratch`.
  static std::string_view Second(std::string_view line, const TLineForm& form, std::string& scratch) {
    const std::string_view word = line.substr(form.SecondAt, form.SecondSize);
    return form.Joined ? Unjoined(word, scratch) : word;
  }
  static std::string_view Unjoined(std::string_view word, std::string& scratch);

  // A line on its way through the passes, with the input line it stands for
  // (its origin): that input line itself, or a line a pass made, whose text
  // is kept in FMade. A comment line made by a pass carries no text: the
  // passes only see that it is a comment, and the last pass drops it.
  struct TLine {
    std::string_view Input;  // empty for a line made
    const char* InputEnd = nullptr;  // where the input line From ends
    std::uint32_t From = 0;
    bool IsMade = false;
    std::size_t MadeAt = 0, MadeSize = 0;
    TLineForm Form;
  };
  class TPass;
  class TConstantMoves;
  class TSelfCopies;
  class TCopies;

  TLine Read(std::size_t i);
  // Without pass messages, every line goes through all passes at once;
  // with them, the passes run one after another over lists of lines.
  void RunAtOnce();
  void RunPassByPass();

  // The rewrites, asked the same way by both.
  bool FoldsConstant(const TLine& movc, const TLine& line);
  bool IsSelfCopy(const TLine& line);
  bool FoldsCopy(const TLine& copy, const TLine& line);
  TLine FoldConstant(const TLine& movc, const TLine& line);
  TLine FoldCopy(const TLine& copy, const TLine& line);
  // The line a fold makes of the line held and `line`: `line`'s indentation
  // and destination, the held line's second operand, in quotes when it holds
  // a blank.
  TLine MakeFold(const TLine& held, const TLine& line, TOperation operation);

  bool Wants(int level) const;
  void Message(int level, const std::string& text, std::size_t counter) const;
  std::string_view Text(const TLine& line) const {
    return line.IsMade ? std::string_view(FMade).substr(line.MadeAt, line.MadeSize) : line.Input;
  }
  // Appends a line to the result.
  void Keep(const TLine& line);
  std::size_t OutputSize() const { return FInPlace ? FRewrite->Lines() : FOutput.size(); }

  TCodeList FInput;
  TCodeList FOutput;
  // Reads FInput while Run runs. While FInPlace, the result is written over
  // FInput as it is read; a line made that would reach a line not read yet
  // moves the result into FOutput.
  std::optional<TCodeList::TRewrite> FRewrite;
  bool FInPlace = false;
  TLineOrigins FInputOrigins;   // parallel to FInput, or empty
  TLineOrigins FOutputOrigins;  // parallel to FOutput, or empty
  std::string FMade;            // text of the lines the passes made and still hold
  std::string FScratch, FHeldScratch;  // where joined operands are made
  std::size_t FMessageCounter = 0;  // the lines the copies (o5) read
};

}  // namespace vexmar
