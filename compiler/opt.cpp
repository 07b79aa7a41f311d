#include "compiler/opt.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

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

}  // namespace

namespace {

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

// Whether a and b are the same letter, a in either case, b in lower case.
bool SameLetter(char a, char b) { return (a | 0x20) == b; }

// The first character from `at` on that is no blank, or `size`. A code
// line is indented by spaces, so runs of them are skipped eight at a time
// where the machine reads the first byte of a word as its lowest.
std::size_t SkipBlanks(const char* s, std::size_t at, std::size_t size) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kSpaces = 0x2020202020202020u;
    while (size - at >= sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, s + at, sizeof word);
      if (word != kSpaces) {
        at += static_cast<std::size_t>(std::countr_zero(word ^ kSpaces)) / 8;
        break;
      }
      at += sizeof word;
    }
  }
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
  if (size - at < 4 || !SameLetter(s[at], 'm') || !SameLetter(s[at + 1], 'o') || !SameLetter(s[at + 2], 'v'))
    return form;
  const bool constant = SameLetter(s[at + 3], 'c');
  if (!constant && !SameLetter(s[at + 3], 'v')) return form;
  std::size_t next = at + 4;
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
  std::size_t secondEnd = WordEnd(s, second, end);
  std::size_t semicolon = second;
  while (semicolon < secondEnd && s[semicolon] != ';') ++semicolon;
  if (semicolon + 1 == secondEnd) {
    --secondEnd;
  } else if (semicolon < secondEnd) {
    form.Joined = true;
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

TOptimizer::TLine TOptimizer::Make(std::string_view text, std::uint32_t from) {
  TLine line;
  line.From = from;
  line.IsMade = true;
  line.MadeAt = FMade.size();
  line.MadeSize = text.size();
  FMade.append(text);
  line.Form = ReadForm(Text(line));
  return line;
}

void TOptimizer::Keep(const TLine& line) {
  // Every line kept stands for a later input line than the one before it, so
  // the origin overwritten was read already.
  if (!FInputOrigins.empty()) FInputOrigins[FOutput.size()] = FInputOrigins[line.From];
  FOutput.push_back(Text(line));
}

// Drops every comment line, the ones made by the passes before included.
class TOptimizer::TComments {
 public:
  explicit TComments(TOptimizer& owner) : owner_(owner) {}
  void Take(const TLine& line) {
    if (!line.Form.Comment) owner_.Keep(line);
  }

 private:
  TOptimizer& owner_;
};

// One pass: reads lines one at a time and hands what it makes to the next
// pass (of type TNext, so that the call is direct) or to a list. A pass that
// may rewrite the line it made last holds that line back until the next one
// is read.
template <class TNext>
class TOptimizer::TPass {
 public:
  explicit TPass(TOptimizer& owner) : owner_(owner) {}
  TPass(const TPass&) = delete;
  TPass& operator=(const TPass&) = delete;

  // Hands on the line held back, at the end of the input.
  void Flush() {
    if (!held_) return;
    held_ = false;
    Pass(last_);
  }
  bool HoldsMade() const { return held_ && last_.IsMade; }

  TNext* Next = nullptr;
  std::vector<TLine>* Out = nullptr;  // where the lines go when no pass follows
  std::size_t Counter = 0;            // lines read, as the messages count them

 protected:
  void Pass(const TLine& line) {
    if (Next)
      Next->Take(line);
    else
      Out->push_back(line);
  }
  void Hold(const TLine& line) {
    Flush();
    last_ = line;
    held_ = true;
  }
  // Starts the text of the line a fold makes of the held line and `line`:
  // `line`'s indentation, the mnemonic and `line`'s destination.
  void StartFold(std::string_view text, const TLine& line, const char* mnemonic) {
    fold_.assign(text.substr(0, line.Form.Indent)).append(mnemonic).append(First(text, line.Form)).push_back(' ');
  }
  // The two lines of a fold become comments; the line made of fold_ follows.
  void Fold(const TLine& line) {
    const std::uint32_t from = line.From;
    Pass(Comment(last_.From));
    held_ = false;
    Pass(Comment(from));
    Pass(owner_.Make(fold_, from));
  }
  static TLine Comment(std::uint32_t from) {
    TLine line;
    line.Form.Comment = true;
    line.From = from;
    return line;
  }

  TOptimizer& owner_;
  bool held_ = false;
  TLine last_;
  std::string scratch_, lastScratch_, fold_;
};

// movv A S; movv B A;  ->  movv B S;  (unless S is B)
class TOptimizer::TCopies final : public TPass<TComments> {
 public:
  using TPass::TPass;
  void Take(const TLine& line) {
    ++Counter;
    if (line.Form.Operation != TOperation::Movv) {
      Flush();
      Pass(line);
    } else if (!held_ || !Folds(line)) {
      Hold(line);
    } else {
      FoldInto(line);
    }
  }

 private:
  bool Folds(const TLine& line) {
    const std::string_view lastText = owner_.Text(last_), text = owner_.Text(line);
    return First(lastText, last_.Form) == Second(text, line.Form, scratch_) &&
           Second(lastText, last_.Form, lastScratch_) != First(text, line.Form);
  }
  void FoldInto(const TLine& line) {
    const std::string_view lastText = owner_.Text(last_), text = owner_.Text(line);
    if (owner_.Wants(3)) owner_.Message(3, CombiningMessage(lastText, text), Counter);
    const std::string_view source = Second(lastText, last_.Form, lastScratch_);
    StartFold(text, line, "movv ");
    const bool quoted = source.find(' ') != std::string_view::npos;
    if (quoted) fold_.push_back('"');
    fold_.append(source);
    if (quoted) fold_.push_back('"');
    fold_.push_back(';');
    // A folded copy does not fold again.
    Fold(line);
  }
};

// movv X X;  ->  (nothing)
class TOptimizer::TSelfCopies final : public TPass<TCopies> {
 public:
  using TPass::TPass;
  void Take(const TLine& line) {
    ++Counter;
    if (line.Form.Operation == TOperation::Movv && IsSelfCopy(line))
      Remove(line);
    else
      Pass(line);
  }

 private:
  bool IsSelfCopy(const TLine& line) {
    const std::string_view text = owner_.Text(line);
    return First(text, line.Form) == Second(text, line.Form, scratch_);
  }
  void Remove(const TLine& line) {
    if (owner_.Wants(3)) {
      const std::string_view text = owner_.Text(line);
      owner_.Message(3, "removing " + Quoted(Trim(Commented(Indentation(text), "//o8: ", text))), Counter);
    }
    Pass(Comment(line.From));
  }
};

// movc A V; movv B A;  ->  movc B V;
class TOptimizer::TConstantMoves final : public TPass<TSelfCopies> {
 public:
  using TPass::TPass;
  void Take(const TLine& line) {
    ++Counter;
    if (held_ && line.Form.Operation == TOperation::Movv && Folds(line)) {
      FoldInto(line);
    } else if (line.Form.Operation == TOperation::Movc) {
      Hold(line);
    } else {
      Flush();
      Pass(line);
    }
  }

 private:
  bool Folds(const TLine& line) {
    return First(owner_.Text(last_), last_.Form) == Second(owner_.Text(line), line.Form, scratch_);
  }
  void FoldInto(const TLine& line) {
    const std::string_view lastText = owner_.Text(last_), text = owner_.Text(line);
    if (owner_.Wants(3)) owner_.Message(3, CombiningMessage(lastText, text), Counter);
    StartFold(text, line, "movc ");
    const std::string_view constant = Second(lastText, last_.Form, lastScratch_);
    if (constant.find(' ') == std::string_view::npos) {
      fold_.append(constant);
    } else {
      fold_.push_back('"');
      for (const char ch : constant) {
        if (ch == '"') fold_.push_back('"');
        fold_.push_back(ch);
      }
      fold_.push_back('"');
    }
    fold_.push_back(';');
    // A folded constant move does not fold again.
    Fold(line);
  }
};

void TOptimizer::Run() {
  const std::size_t linesBefore = FInput.size();
  FOutput.clear();
  FOutput.reserve(FInput.size(), FInput.TextSize());
  FOutputOrigins.clear();
  FMade.clear();
  if (FInputOrigins.size() != FInput.size()) FInputOrigins.clear();
  TComments o7(*this);
  TCopies o5(*this);
  TSelfCopies o8(*this);
  TConstantMoves o3(*this);
  const auto read = [this](std::size_t i) {
    TLine line;
    line.From = static_cast<std::uint32_t>(i);
    line.Form = ReadForm(FInput[i]);
    return line;
  };
  if (!Wants(2)) {
    // Each line goes through all passes at once; no list between them. The
    // text of the lines made is dropped as soon as no pass holds one back.
    o3.Next = &o8;
    o8.Next = &o5;
    o5.Next = &o7;
    constexpr std::size_t kMadeKept = 4096;
    for (std::size_t i = 0; i < FInput.size(); ++i) {
      o3.Take(read(i));
      if (FMade.size() > kMadeKept && !o3.HoldsMade() && !o8.HoldsMade() && !o5.HoldsMade()) FMade.clear();
    }
    o3.Flush();
    o8.Flush();
    o5.Flush();
  } else {
    // Pass after pass, so that the messages of a pass come together and
    // count the lines that pass read.
    std::vector<TLine> lines;
    lines.reserve(FInput.size());
    for (std::size_t i = 0; i < FInput.size(); ++i) lines.push_back(read(i));
    std::size_t counter = 0;
    const auto run = [&](auto& pass, const char* name) {
      Message(2, std::string("optimizing ") + name + "...", counter);
      std::vector<TLine> out;
      out.reserve(lines.size() + lines.size() / 8);
      pass.Out = &out;
      for (const TLine& line : lines) pass.Take(line);
      pass.Flush();
      lines = std::move(out);
      counter = pass.Counter;
    };
    run(o3, "o3");
    run(o8, "o8");
    run(o5, "o5");
    Message(2, "optimizing o7...", counter);
    for (const TLine& line : lines) o7.Take(line);
  }
  FInput.Release();
  std::string().swap(FMade);
  if (!FInputOrigins.empty()) {
    FInputOrigins.resize(FOutput.size());
    FOutputOrigins = std::move(FInputOrigins);
  }
  FInputOrigins = {};
  Message(1, "optimizer reduced lines from " + std::to_string(linesBefore) + " to " +
                 std::to_string(FOutput.size()) + " lines.", o5.Counter);
}

}  // namespace vexmar
