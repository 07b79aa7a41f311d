#include "compiler/opt.h"

#include <algorithm>
#include <cstdint>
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

bool HasSpace(const std::string& s) { return s.find(' ') != std::string::npos; }

std::string Quoted(const std::string& s) { return '"' + s + '"'; }

// Encloses in double quotes, doubling the quotes inside.
std::string QuotedDoubling(const std::string& s) {
  std::string result = "\"";
  for (char ch : s) {
    if (ch == '"') result += '"';
    result += ch;
  }
  return result + '"';
}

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

// The words of a line without quotes and double blanks as ReadWords finds
// them, by one plain scan; false (a slower reading needed) for any other line.
bool ReadPlainWords(std::string_view line, TLineWords& words) {
  const std::string_view trimmed = TrimView(line);
  const char* p = trimmed.data();
  const char* const end = p + trimmed.size();
  for (std::string_view& word : words.Word) {
    if (p == end) break;
    if (*p == '"' || *p == ' ') return false;
    const char* const start = p;
    while (p != end && *p != ' ') ++p;
    word = std::string_view(start, static_cast<std::size_t>(p - start));
    if (p != end) ++p;
  }
  return true;
}

}  // namespace

TOptimizer::TLineForm TOptimizer::ReadForm(std::string_view line) {
  // A line whose first character starts neither a move, a comment nor a
  // quoted word is of no interest to the passes.
  std::size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  if (first < line.size()) {
    const char ch = line[first];
    if (ch != 'm' && ch != 'M' && ch != '/' && ch != '"') return TLineForm();
  }
  TLineWords words;
  if (!ReadPlainWords(line, words)) words = ReadWords(line);
  TLineForm form;
  const std::string_view operation = TrimView(words.Word[0]);
  form.Operation = SameUpper(operation, "MOVC")   ? TOperation::Movc
                   : SameUpper(operation, "MOVV") ? TOperation::Movv
                                                  : TOperation::Other;
  form.Comment = operation.starts_with("//");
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

std::string_view TOptimizer::First(std::string_view line, const TLineForm& form) {
  return line.substr(form.FirstAt, form.FirstSize);
}

std::string_view TOptimizer::Second(std::string_view line, const TLineForm& form, std::string& scratch) {
  const std::string_view word = line.substr(form.SecondAt, form.SecondSize);
  if (!form.Joined) return word;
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
  if (!FInputOrigins.empty()) FInputOrigins[FOutput.size()] = FInputOrigins[line.From];
  FOutput.push_back(line.Text());
}

// One pass: reads lines one at a time and hands what it makes to the next
// pass, to a list, or (the last pass) to the result. A pass that may rewrite
// the line it made last holds that line back until the next one is read.
class TOptimizer::TPass {
 public:
  explicit TPass(TOptimizer& owner) : owner_(owner) {}
  virtual ~TPass() = default;
  TPass(const TPass&) = delete;
  TPass& operator=(const TPass&) = delete;

  virtual void Take(TLine&& line) = 0;
  // Hands on the line held back, at the end of the input.
  void Flush() {
    if (held_) Pass(std::move(last_));
    held_ = false;
  }

  TPass* Next = nullptr;
  std::vector<TLine>* Out = nullptr;  // where the lines go when no pass follows
  std::size_t Counter = 0;            // lines read, as the messages count them

 protected:
  void Pass(TLine&& line) {
    if (Next)
      Next->Take(std::move(line));
    else
      Out->push_back(std::move(line));
  }
  void Hold(TLine&& line) {
    Flush();
    last_ = std::move(line);
    held_ = true;
  }
  // The two lines of a fold become comments; the line made of them follows.
  void Fold(TLine&& line, std::string text) {
    Pass(Comment(last_.From));
    held_ = false;
    Pass(Comment(line.From));
    TLine folded;
    folded.Made = std::move(text);
    folded.IsMade = true;
    folded.Form = ReadForm(folded.Made);
    folded.From = line.From;
    Pass(std::move(folded));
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
  std::string scratch_, lastScratch_;
};

// movc A V; movv B A;  ->  movc B V;
class TOptimizer::TConstantMoves : public TPass {
 public:
  using TPass::TPass;
  void Take(TLine&& line) override {
    ++Counter;
    if (held_ && line.Form.Operation == TOperation::Movv &&
        First(last_.Text(), last_.Form) == Second(line.Text(), line.Form, scratch_)) {
      std::string constant(Second(last_.Text(), last_.Form, lastScratch_));
      const std::string indentation = Indentation(line.Text());
      if (owner_.Wants(3)) owner_.Message(3, CombiningMessage(last_.Text(), line.Text()), Counter);
      if (HasSpace(constant)) constant = QuotedDoubling(constant);
      // A folded constant move does not fold again.
      Fold(std::move(line), indentation + "movc " + std::string(First(line.Text(), line.Form)) + " " + constant + ";");
    } else if (line.Form.Operation == TOperation::Movc) {
      Hold(std::move(line));
    } else {
      Flush();
      Pass(std::move(line));
    }
  }
};

// movv X X;  ->  (nothing)
class TOptimizer::TSelfCopies : public TPass {
 public:
  using TPass::TPass;
  void Take(TLine&& line) override {
    ++Counter;
    const TLineForm& form = line.Form;
    if (form.Operation == TOperation::Movv && First(line.Text(), form) == Second(line.Text(), form, scratch_)) {
      if (owner_.Wants(3))
        owner_.Message(3, "removing " + Quoted(Trim(Commented(Indentation(line.Text()), "//o8: ", line.Text()))), Counter);
      Pass(Comment(line.From));
    } else {
      Pass(std::move(line));
    }
  }
};

// movv A S; movv B A;  ->  movv B S;  (unless S is B)
class TOptimizer::TCopies : public TPass {
 public:
  using TPass::TPass;
  void Take(TLine&& line) override {
    ++Counter;
    if (line.Form.Operation != TOperation::Movv) {
      Flush();
      Pass(std::move(line));
    } else if (!held_ || First(last_.Text(), last_.Form) != Second(line.Text(), line.Form, scratch_) ||
               Second(last_.Text(), last_.Form, lastScratch_) == First(line.Text(), line.Form)) {
      Hold(std::move(line));
    } else {
      std::string source(Second(last_.Text(), last_.Form, lastScratch_));
      const std::string indentation = Indentation(line.Text());
      if (owner_.Wants(3)) owner_.Message(3, CombiningMessage(last_.Text(), line.Text()), Counter);
      if (HasSpace(source)) source = Quoted(source);
      // A folded copy does not fold again.
      Fold(std::move(line), indentation + "movv " + std::string(First(line.Text(), line.Form)) + " " + source + ";");
    }
  }
};

// Drops every comment line, the ones made by the passes before included.
class TOptimizer::TComments : public TPass {
 public:
  using TPass::TPass;
  void Take(TLine&& line) override {
    if (!line.Form.Comment) owner_.Keep(std::move(line));
  }
};

void TOptimizer::Run() {
  const std::size_t linesBefore = FInput.size();
  FOutput.clear();
  FOutput.reserve(FInput.size(), FInput.TextSize());
  FOutputOrigins.clear();
  if (FInputOrigins.size() != FInput.size()) FInputOrigins.clear();
  TConstantMoves o3(*this);
  TSelfCopies o8(*this);
  TCopies o5(*this);
  TComments o7(*this);
  TPass* const passes[] = {&o3, &o8, &o5, &o7};
  const auto read = [this](std::size_t i) {
    TLine line;
    line.Input = FInput[i];
    line.Form = ReadForm(line.Input);
    line.From = static_cast<std::uint32_t>(i);
    return line;
  };
  if (!Wants(2)) {
    // Each line goes through all passes at once; no list between them.
    o3.Next = &o8;
    o8.Next = &o5;
    o5.Next = &o7;
    for (std::size_t i = 0; i < FInput.size(); ++i) o3.Take(read(i));
    for (TPass* pass : passes) pass->Flush();
  } else {
    // Pass after pass, so that the messages of a pass come together and
    // count the lines that pass read.
    static const char* const kNames[] = {"o3", "o8", "o5", "o7"};
    std::vector<TLine> lines;
    lines.reserve(FInput.size());
    for (std::size_t i = 0; i < FInput.size(); ++i) lines.push_back(read(i));
    std::size_t counter = 0;
    for (std::size_t k = 0; k < std::size(passes); ++k) {
      Message(2, std::string("optimizing ") + kNames[k] + "...", counter);
      std::vector<TLine> out;
      out.reserve(lines.size() + lines.size() / 8);
      passes[k]->Out = &out;
      for (TLine& line : lines) passes[k]->Take(std::move(line));
      passes[k]->Flush();
      lines = std::move(out);
      if (passes[k] != &o7) counter = passes[k]->Counter;
    }
  }
  FInput.Release();
  if (!FInputOrigins.empty()) {
    FInputOrigins.resize(FOutput.size());
    FOutputOrigins = std::move(FInputOrigins);
  }
  FInputOrigins = {};
  Message(1, "optimizer reduced lines from " + std::to_string(linesBefore) + " to " +
                 std::to_string(FOutput.size()) + " lines.", o5.Counter);
}

}  // namespace vexmar
