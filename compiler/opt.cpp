#include "compiler/opt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/SpaceRun.h"
#include "platform/Util.h"
#include "scanner/Scanner.h"

namespace vexmar {

namespace {

bool IsBlank(char ch) { return static_cast<unsigned char>(ch) <= 32; }

// A plain loop: find_first_of would search the set of two once per character.
bool HasLineEnd(std::string_view s) {
  for (const char ch : s)
    if (static_cast<unsigned char>(ch) <= '\r' && (ch == '\r' || ch == '\n')) return true;
  return false;
}

// The blanks in front of a line. Trailing blanks are cut first, so that they
// never turn part of the instruction into "indentation".
std::string Indentation(std::string_view line) {
  std::size_t e = line.size();
  while (e > 0 && IsBlank(line[e - 1])) --e;
  return LeadingBlanks(line.substr(0, e));
}

// The first three words of a line as GetWord finds them (separated by single
// blanks, a word in double quotes taken whole and without them), as views
// into the line: the passes look at every line, so reading them must not
// copy or allocate.
struct TLineWords {
  std::string_view Word[3];
};

TLineWords ReadWords(std::string_view line) {
  TLineWords words;
  std::string_view rest = TrimView(line);
  for (std::string_view& word : words.Word) {
    if (rest.empty()) break;
    word = TakeWord(rest);
    if (word[0] == '"') word = word.size() >= 2 ? word.substr(1, word.size() - 2) : std::string_view();
  }
  return words;
}

bool SameUpper(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char ch = word[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch != upper[i]) return false;
  }
  return true;
}

std::string Quoted(const std::string& s) { return '"' + s + '"'; }

std::string Commented(const std::string& indentation, const char* tag, std::string_view line) {
  return indentation + tag + Trim(line);
}

std::string CombiningMessage(std::string_view first, std::string_view second) {
  return "combining " + Quoted(Trim(first)) + " and " + Quoted(Trim(second));
}

void AppendLines(std::string_view text, TCodeList& lines) {
  std::vector<std::string> split;
  vexmar::AppendLines(text, split);
  for (const std::string& line : split) lines.push_back(line);
}

}  // namespace

void TOptimizer::LoadFromText(std::string_view text) {
  FInput.clear();
  FInputOrigins.clear();
  AppendLines(text, FInput);
}

void TOptimizer::LoadFromLines(const std::vector<std::string>& lines) {
  LoadFromLines(lines, nullptr);
}

void TOptimizer::LoadFromLines(const std::vector<std::string>& lines, const TLineOrigins* origins) {
  FInput.clear();
  FInputOrigins.clear();
  const bool traced = origins && origins->size() == lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!HasLineEnd(line)) {
      FInput.push_back(line);
    } else {
      // As a text, this line is followed by a line end of its own.
      AppendLines(line + "\r\n", FInput);
    }
    if (traced) FInputOrigins.resize(FInput.size(), (*origins)[i]);
  }
}

void TOptimizer::LoadFromList(TCodeList&& lines, TLineOrigins&& origins) {
  if (lines.HasLineEnd()) {
    const TLineOrigins given = std::move(origins);
    return LoadFromLines(std::vector<std::string>(lines), &given);
  }
  FInput = std::exchange(lines, {});
  FInputOrigins.clear();
  if (origins.size() == FInput.size()) FInputOrigins = std::move(origins);
}

namespace {

// The four characters at s as one number, with the case bit of each set: it
// equals that of a lower-case word exactly when they are its letters in
// either case.
std::uint32_t LowerFour(const char* s) {
  std::uint32_t four;
  std::memcpy(&four, s, sizeof four);
  return four | 0x20202020u;
}

// The first character from `at` on that is no blank, or `size`. A code
// line is indented by spaces, so their run is skipped a block at a time.
std::size_t SkipBlanks(const char* s, std::size_t at, std::size_t size) {
  at = SpaceRunEnd(s, at, size);
  while (at < size && IsBlank(s[at])) ++at;
  return at;
}

// The end of the word that starts at `at`: the next single blank, or `end`.
std::size_t WordEnd(const char* s, std::size_t at, std::size_t end) {
  while (at < end && s[at] != ' ') ++at;
  return at;
}

}  // namespace

TOptimizer::TLineForm TOptimizer::ReadForm(std::string_view line) {
  // One scan over the line as the words read it: the mnemonic, then up to
  // two operands, each ended by a single blank. A line whose first
  // character starts neither a move, a comment nor a quoted word is of no
  // interest to the passes; quotes, runs of blanks and other blanks next to
  // the mnemonic are left to the reading word by word.
  const char* const s = line.data();
  const std::size_t size = line.size();
  const std::size_t at = SkipBlanks(s, 0, size);
  TLineForm form;
  if (at == size) return form;
  if (s[at] == '/') {
    form.Comment = at + 1 < size && s[at + 1] == '/';
    return form;
  }
  if (s[at] == '"') return ReadFormByWords(line, at);
  if (size - at < 4) return form;
  const std::uint32_t mnemonic = LowerFour(s + at);
  const bool constant = mnemonic == LowerFour("movc");
  if (!constant && mnemonic != LowerFour("movv")) return form;
  const std::size_t next = at + 4;
  if (next < size && s[next] != ' ') return IsBlank(s[next]) ? ReadFormByWords(line, at) : form;
  form.Operation = constant ? TOperation::Movc : TOperation::Movv;
  form.Indent = static_cast<std::uint32_t>(at);
  std::size_t end = size;
  while (end > next && IsBlank(s[end - 1])) --end;
  if (end == next) return form;
  // s[next] is the blank after the mnemonic, and s[end - 1] no blank.
  const std::size_t first = next + 1;
  if (s[first] == '"' || s[first] == ' ') return ReadFormByWords(line, at);
  const std::size_t firstEnd = WordEnd(s, first, end);
  form.FirstAt = static_cast<std::uint32_t>(first);
  form.FirstSize = static_cast<std::uint32_t>(firstEnd - first);
  if (firstEnd == end) return form;
  const std::size_t second = firstEnd + 1;
  if (s[second] == '"' || s[second] == ' ') return ReadFormByWords(line, at);
  // The second operand usually ends in its only ";", at the end of the line.
  std::size_t secondEnd = second;
  while (secondEnd < end && s[secondEnd] != ' ' && s[secondEnd] != ';') ++secondEnd;
  if (secondEnd < end && s[secondEnd] == ';') {
    const std::size_t wordEnd = WordEnd(s, secondEnd + 1, end);
    form.Joined = wordEnd != secondEnd + 1;
    if (form.Joined) secondEnd = wordEnd;
  }
  if (secondEnd > second) {
    form.SecondAt = static_cast<std::uint32_t>(second);
    form.SecondSize = static_cast<std::uint32_t>(secondEnd - second);
  }
  return form;
}

TOptimizer::TLineForm TOptimizer::ReadFormByWords(std::string_view line, std::size_t indent) {
  const TLineWords words = ReadWords(line);
  TLineForm form;
  const std::string_view operation = TrimView(words.Word[0]);
  form.Operation = SameUpper(operation, "MOVC")   ? TOperation::Movc
                   : SameUpper(operation, "MOVV") ? TOperation::Movv
                                                  : TOperation::Other;
  form.Comment = operation.starts_with("//");
  form.Indent = static_cast<std::uint32_t>(indent);
  const auto at = [&](std::string_view word) {
    return word.empty() ? 0u : static_cast<std::uint32_t>(word.data() - line.data());
  };
  form.FirstAt = at(words.Word[1]);
  form.FirstSize = static_cast<std::uint32_t>(words.Word[1].size());
  std::string_view second = words.Word[2];
  const std::size_t semicolon = second.find(';');
  if (semicolon != std::string_view::npos && semicolon + 1 == second.size()) second.remove_suffix(1);
  form.Joined = semicolon != std::string_view::npos && semicolon + 1 < words.Word[2].size();
  form.SecondAt = at(second);
  form.SecondSize = static_cast<std::uint32_t>(second.size());
  return form;
}

std::string_view TOptimizer::Unjoined(std::string_view word, std::string& scratch) {
  scratch.assign(word);
  scratch.erase(scratch.find(';'), 1);
  return scratch;
}

bool TOptimizer::Wants(int level) const { return OnMessage && level <= Verbosity; }

void TOptimizer::Message(int level, const std::string& text, std::size_t counter) const {
  if (!Wants(level)) return;
  std::string line = "[";
  line.append(std::to_string(counter)).append("] ").append(text);
  OnMessage(line);
}

void TOptimizer::Keep(const TLine& line) {
  // Every line kept stands for a later input line than the one before it, so
  // the origin overwritten was read already.
  if (!FInputOrigins.empty()) FInputOrigins[OutputSize()] = FInputOrigins[line.From];
  const std::string_view text = Text(line);
  if (FInPlace) {
    // A line read goes where the result stands, which is never past it.
    if (!line.IsMade || FRewrite->Fits(text.size(), line.InputEnd)) return FRewrite->Write(text);
    FOutput.reserve(FInput.size(), FInput.TextSize());
    FRewrite->CopyTo(FOutput);
    FInPlace = false;
  }
  FOutput.push_back(text);
}

// The rewrites. Both ways of running the passes ask the same questions.

bool TOptimizer::FoldsConstant(const TLine& movc, const TLine& line) {
  return line.Form.Operation == TOperation::Movv &&
         First(Text(movc), movc.Form) == Second(Text(line), line.Form, FScratch);
}

bool TOptimizer::IsSelfCopy(const TLine& line) {
  if (line.Form.Operation != TOperation::Movv) return false;
  const std::string_view text = Text(line);
  return First(text, line.Form) == Second(text, line.Form, FScratch);
}

bool TOptimizer::FoldsCopy(const TLine& copy, const TLine& line) {
  if (line.Form.Operation != TOperation::Movv) return false;
  const std::string_view copyText = Text(copy), text = Text(line);
  return First(copyText, copy.Form) == Second(text, line.Form, FScratch) &&
         Second(copyText, copy.Form, FHeldScratch) != First(text, line.Form);
}

TOptimizer::TLine TOptimizer::FoldConstant(const TLine& movc, const TLine& line) {
  return MakeFold(movc, line, TOperation::Movc);
}

TOptimizer::TLine TOptimizer::FoldCopy(const TLine& copy, const TLine& line) {
  return MakeFold(copy, line, TOperation::Movv);
}

namespace {

// Plain loops over the few characters of an operand, cheaper than calls.
bool HasBlank(std::string_view word) {
  for (const char ch : word)
    if (ch == ' ') return true;
  return false;
}

// A word that reads back as itself from between two blanks of a line, or
// (the last operand) from before the ";" that ends it.
bool IsPlainWord(std::string_view word, bool last) {
  if (word.empty() || word[0] == '"') return false;
  for (const char ch : word)
    if (ch == ' ' || (last && ch == ';')) return false;
  return true;
}

// Copies a short piece of a line in place, as the code list does.
using codelist_detail::Put;

}  // namespace

TOptimizer::TLine TOptimizer::MakeFold(const TLine& held, const TLine& line, TOperation operation) {
  // Room first, written through a pointer: the views taken next may be of
  // lines made before, and must stay valid while the line is written.
  const TLineForm& form = line.Form;
  const std::size_t at = FMade.size();
  FMade.resize(at + form.Indent + form.FirstSize + 2 * std::size_t{held.Form.SecondSize} + 9);
  const std::string_view text = Text(line);
  const std::string_view destination = First(text, form);
  const std::string_view operand = Second(Text(held), held.Form, FHeldScratch);
  char* const start = FMade.data() + at;
  char* out = Put(start, text.substr(0, form.Indent));
  out = Put(out, operation == TOperation::Movc ? "movc " : "movv ");
  out = Put(out, destination);
  *out++ = ' ';
  const std::size_t operandAt = static_cast<std::size_t>(out - start);
  const bool quoted = HasBlank(operand);
  if (quoted) *out++ = '"';
  for (const char ch : operand) {
    // A constant keeps its quotes, doubled.
    if (ch == '"' && quoted && operation == TOperation::Movc) *out++ = '"';
    *out++ = ch;
  }
  if (quoted) *out++ = '"';
  *out++ = ';';
  FMade.resize(at + static_cast<std::size_t>(out - start));
  TLine made;
  made.From = line.From;
  made.InputEnd = line.InputEnd;
  made.IsMade = true;
  made.MadeAt = at;
  made.MadeSize = FMade.size() - at;
  if (!quoted && IsPlainWord(destination, false) && IsPlainWord(operand, true)) {
    // The line reads back as written.
    made.Form.Operation = operation;
    made.Form.Indent = form.Indent;
    made.Form.FirstAt = form.Indent + 5;
    made.Form.FirstSize = static_cast<std::uint32_t>(destination.size());
    made.Form.SecondAt = static_cast<std::uint32_t>(operandAt);
    made.Form.SecondSize = static_cast<std::uint32_t>(operand.size());
  } else {
    made.Form = ReadForm(Text(made));
  }
  return made;
}

// One pass over a list, for the messages: reads lines one at a time into
// another list. A pass that may rewrite the line it wrote last holds that
// line back until the next one is read.
class TOptimizer::TPass {
 public:
  explicit TPass(TOptimizer& owner) : owner_(owner) {}
  TPass(const TPass&) = delete;
  TPass& operator=(const TPass&) = delete;

  // Hands on the line held back, at the end of the input.
  void Flush() {
    if (!held_) return;
    held_ = false;
    Out->push_back(last_);
  }

  std::vector<TLine>* Out = nullptr;
  std::size_t Counter = 0;  // lines read, as the messages count them

 protected:
  void Hold(const TLine& line) {
    Flush();
    last_ = line;
    held_ = true;
  }
  // The two lines of a fold become comments; the line made of them follows.
  void Fold(const TLine& line, const TLine& folded) {
    if (owner_.Wants(3)) owner_.Message(3, CombiningMessage(owner_.Text(last_), owner_.Text(line)), Counter);
    Out->push_back(Comment(last_.From));
    held_ = false;
    Out->push_back(Comment(line.From));
    Out->push_back(folded);
  }

  // A line turned into a comment: the passes after see only that.
  static TLine Comment(std::uint32_t from) {
    TLine line;
    line.Form.Comment = true;
    line.From = from;
    return line;
  }

  TOptimizer& owner_;
  bool held_ = false;
  TLine last_;
};

// movc A V; movv B A;  ->  movc B V;
class TOptimizer::TConstantMoves final : public TPass {
 public:
  using TPass::TPass;
  void Take(const TLine& line) {
    ++Counter;
    if (held_ && owner_.FoldsConstant(last_, line)) {
      // A folded constant move does not fold again.
      Fold(line, owner_.FoldConstant(last_, line));
    } else if (line.Form.Operation == TOperation::Movc) {
      Hold(line);
    } else {
      Flush();
      Out->push_back(line);
    }
  }
};

// movv X X;  ->  (nothing)
class TOptimizer::TSelfCopies final : public TPass {
 public:
  using TPass::TPass;
  void Take(const TLine& line) {
    ++Counter;
    if (!owner_.IsSelfCopy(line)) {
      Out->push_back(line);
      return;
    }
    if (owner_.Wants(3)) {
      const std::string_view text = owner_.Text(line);
      owner_.Message(3, "removing " + Quoted(Trim(Commented(Indentation(text), "//o8: ", text))), Counter);
    }
    Out->push_back(Comment(line.From));
  }
};

// movv A S; movv B A;  ->  movv B S;  (unless S is B)
class TOptimizer::TCopies final : public TPass {
 public:
  using TPass::TPass;
  void Take(const TLine& line) {
    ++Counter;
    if (line.Form.Operation != TOperation::Movv) {
      Flush();
      Out->push_back(line);
    } else if (held_ && owner_.FoldsCopy(last_, line)) {
      // A folded copy does not fold again.
      Fold(line, owner_.FoldCopy(last_, line));
    } else {
      Hold(line);
    }
  }
};

TOptimizer::TLine TOptimizer::Read(std::size_t i) {
  TLine line;
  line.Input = FRewrite->Read(i);
  line.InputEnd = line.Input.data() + line.Input.size();
  line.From = static_cast<std::uint32_t>(i);
  line.Form = ReadForm(line.Input);
  return line;
}

void TOptimizer::RunAtOnce() {
  // The passes in one loop: what a pass hands on goes straight into the
  // next. Only the constant moves (o3) and the copies (o5) hold a line back;
  // a comment drops out at the end (o7) and so only ends a copy held.
  TLine movc, copy;
  bool holdsMovc = false, holdsCopy = false;
  const auto dropCopy = [&] {
    if (holdsCopy) Keep(copy);
    holdsCopy = false;
  };
  const auto toCopies = [&](const TLine& line) {
    if (line.Form.Operation != TOperation::Movv) {
      dropCopy();
      if (!line.Form.Comment) Keep(line);
    } else if (holdsCopy && FoldsCopy(copy, line)) {
      holdsCopy = false;
      Keep(FoldCopy(copy, line));
    } else {
      dropCopy();
      copy = line;
      holdsCopy = true;
    }
  };
  const auto toSelfCopies = [&](const TLine& line) {
    if (IsSelfCopy(line))
      dropCopy();
    else
      toCopies(line);
  };
  const auto dropMovc = [&] {
    if (holdsMovc) toSelfCopies(movc);
    holdsMovc = false;
  };
  constexpr std::size_t kMadeKept = 4096;
  std::size_t constantsFolded = 0;
  for (std::size_t i = 0; i < FInput.size(); ++i) {
    const TLine line = Read(i);
    if (holdsMovc && FoldsConstant(movc, line)) {
      ++constantsFolded;
      holdsMovc = false;
      dropCopy();
      toSelfCopies(FoldConstant(movc, line));
    } else if (line.Form.Operation == TOperation::Movc) {
      dropMovc();
      movc = line;
      holdsMovc = true;
    } else {
      dropMovc();
      toSelfCopies(line);
    }
    // The text of the lines made goes once no line held is one of them.
    if (FMade.size() > kMadeKept && !(holdsMovc && movc.IsMade) && !(holdsCopy && copy.IsMade)) FMade.clear();
  }
  dropMovc();
  dropCopy();
  // The copies (o5) read each line once, and three for the two lines of a
  // constant move folded.
  FMessageCounter = FInput.size() + constantsFolded;
}

void TOptimizer::RunPassByPass() {
  // So that the messages of a pass come together and count the lines that
  // pass read.
  std::vector<TLine> lines;
  lines.reserve(FInput.size());
  for (std::size_t i = 0; i < FInput.size(); ++i) lines.push_back(Read(i));
  std::size_t counter = 0;
  const auto run = [&](auto&& pass, const char* name) {
    Message(2, std::string("optimizing ") + name + "...", counter);
    std::vector<TLine> out;
    out.reserve(lines.size() + lines.size() / 8);
    pass.Out = &out;
    for (const TLine& line : lines) pass.Take(line);
    pass.Flush();
    lines = std::move(out);
    counter = pass.Counter;
  };
  run(TConstantMoves(*this), "o3");
  run(TSelfCopies(*this), "o8");
  run(TCopies(*this), "o5");
  Message(2, "optimizing o7...", counter);
  // Drops every comment line, the ones made by the passes before included.
  for (const TLine& line : lines)
    if (!line.Form.Comment) Keep(line);
  FMessageCounter = counter;
}

void TOptimizer::Run() {
  const std::size_t linesBefore = FInput.size();
  FOutput.clear();
  FRewrite.emplace(FInput);
  FInPlace = true;
  FOutputOrigins.clear();
  FMade.clear();
  if (FInputOrigins.size() != FInput.size()) FInputOrigins.clear();
  if (Wants(2))
    RunPassByPass();
  else
    RunAtOnce();
  if (FInPlace) {
    FRewrite->Finish();
    FOutput = std::move(FInput);
  }
  FInPlace = false;
  FRewrite.reset();
  FInput.Release();
  std::string().swap(FMade);
  if (!FInputOrigins.empty()) {
    FInputOrigins.resize(FOutput.size());
    FOutputOrigins = std::move(FInputOrigins);
  }
  FInputOrigins = {};
  Message(1, "optimizer reduced lines from " + std::to_string(linesBefore) + " to " +
                 std::to_string(FOutput.size()) + " lines.", FMessageCounter);
}

}  // namespace vexmar
