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
  return std::any_of(s.begin(), s.end(), [](char ch) { return ch == '\r' || ch == '\n'; });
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

std::string Commented(const std::string& indentation, const char* tag,
                      const std::string& line) {
  return indentation + tag + Trim(line);
}

std::string CombiningMessage(const std::string& first, const std::string& second) {
  return "combining " + Quoted(Trim(first)) + " and " + Quoted(Trim(second));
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
  FInput.reserve(lines.size());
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

void TOptimizer::LoadFromLines(std::vector<std::string>&& lines, const TLineOrigins* origins) {
  const bool plain = std::none_of(lines.begin(), lines.end(), [](const std::string& line) { return HasLineEnd(line); });
  if (!plain) return LoadFromLines(lines, origins);
  FInput = std::move(lines);
  lines.clear();
  FInputOrigins.clear();
  if (origins && origins->size() == FInput.size()) FInputOrigins = *origins;
}

TOptimizer::TLineForm TOptimizer::ReadForm(std::string_view line) {
  const TLineWords words = ReadWords(line);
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

std::string_view TOptimizer::First(const std::string& line, const TLineForm& form) {
  return std::string_view(line).substr(form.FirstAt, form.FirstSize);
}

std::string_view TOptimizer::Second(const std::string& line, const TLineForm& form, std::string& scratch) {
  const std::string_view word = std::string_view(line).substr(form.SecondAt, form.SecondSize);
  if (!form.Joined) return word;
  scratch.assign(word);
  scratch.erase(scratch.find(';'), 1);
  return scratch;
}

// A pass puts about as many lines as it reads (a rewrite adds one), so the
// lists grow by an eighth when full rather than doubling.
namespace {
template <class T>
void MakeRoom(std::vector<T>& list) {
  if (list.size() == list.capacity()) list.reserve(list.size() + list.size() / 8 + 64);
}
}  // namespace

void TOptimizer::Put(std::string line, std::size_t from, const TLineForm& form) {
  MakeRoom(FOutput);
  MakeRoom(FOutputForms);
  if (from < FInputOrigins.size()) MakeRoom(FOutputOrigins);
  FOutput.push_back(std::move(line));
  FOutputForms.push_back(form);
  if (from < FInputOrigins.size()) FOutputOrigins.push_back(FInputOrigins[from]);
}

void TOptimizer::ReplaceLast(std::string line) {
  FOutputForms.back() = ReadForm(line);
  FOutput.back() = std::move(line);
}

bool TOptimizer::Wants(int level) const { return OnMessage && level <= Verbosity; }

void TOptimizer::Message(int level, const std::string& text) const {
  if (Wants(level))
    OnMessage("[" + std::to_string(FLineCounter) + "] " + text);
}

void TOptimizer::StartPass(const char* name) {
  Message(2, std::string("optimizing ") + name + "...");
}

void TOptimizer::NextPass() {
  FInput = std::move(FOutput);
  FOutput.clear();
  FInputForms = std::move(FOutputForms);
  FOutputForms.clear();
  FInputOrigins = std::move(FOutputOrigins);
  FOutputOrigins.clear();
}

void TOptimizer::Run() {
  const std::size_t linesBefore = FInput.size();
  FOutput.clear();
  FOutputOrigins.clear();
  if (FInputOrigins.size() != FInput.size()) FInputOrigins.clear();
  FInputForms.clear();
  FInputForms.reserve(FInput.size());
  for (const std::string& line : FInput) FInputForms.push_back(ReadForm(line));
  FOutputForms.clear();
  FLineCounter = 0;
  CombineConstantMoves();
  NextPass();
  RemoveSelfCopies();
  NextPass();
  CombineCopies();
  NextPass();
  RemoveComments();
  FInput.clear();
  FInputForms.clear();
  FOutputForms.clear();
  FInputOrigins.clear();
  Message(1, "optimizer reduced lines from " + std::to_string(linesBefore) + " to " +
                 std::to_string(FOutput.size()) + " lines.");
}

// movc A V; movv B A;  ->  movc B V;
void TOptimizer::CombineConstantMoves() {
  StartPass("o3");
  FLineCounter = 0;
  FOutput.reserve(FInput.size());
  FOutputForms.reserve(FInput.size());
  FOutputOrigins.reserve(FInputOrigins.size());
  // Whether the line just before (the last one put) was a movc; its
  // destination and constant are read from it.
  bool afterMovc = false;
  std::string scratch;
  for (std::size_t i = 0; i < FInput.size(); ++i) {
    std::string& line = FInput[i];
    TLineForm form = FInputForms[i];
    ++FLineCounter;
    if (form.Operation == TOperation::Movc) {
      afterMovc = true;
    } else {
      if (form.Operation == TOperation::Movv && afterMovc &&
          First(FOutput.back(), FOutputForms.back()) == Second(line, form, scratch)) {
        std::string constant(Second(FOutput.back(), FOutputForms.back(), scratch));
        const std::string indentation = Indentation(line);
        if (Wants(3)) Message(3, CombiningMessage(FOutput.back(), line));
        ReplaceLast(Commented(indentation, "//o3: ", FOutput.back()));
        Put(Commented(indentation, "//o3: ", line), i);
        if (HasSpace(constant)) constant = QuotedDoubling(constant);
        line = indentation + "movc " + std::string(First(line, form)) + " " + constant + ";";
        form = ReadForm(line);
      }
      afterMovc = false;
    }
    Put(std::move(line), i, form);
  }
}

// movv X X;  ->  (nothing)
void TOptimizer::RemoveSelfCopies() {
  StartPass("o8");
  FLineCounter = 0;
  FOutput.reserve(FInput.size());
  FOutputForms.reserve(FInput.size());
  FOutputOrigins.reserve(FInputOrigins.size());
  std::string scratch;
  for (std::size_t i = 0; i < FInput.size(); ++i) {
    std::string& line = FInput[i];
    ++FLineCounter;
    const TLineForm& form = FInputForms[i];
    if (form.Operation == TOperation::Movv && First(line, form) == Second(line, form, scratch)) {
      line = Commented(Indentation(line), "//o8: ", line);
      if (Wants(3)) Message(3, "removing " + Quoted(Trim(line)));
      Put(std::move(line), i);
    } else {
      Put(std::move(line), i, form);
    }
  }
}

// movv A S; movv B A;  ->  movv B S;  (unless S is B)
void TOptimizer::CombineCopies() {
  StartPass("o5");
  FLineCounter = 0;
  FOutput.reserve(FInput.size());
  FOutputForms.reserve(FInput.size());
  FOutputOrigins.reserve(FInputOrigins.size());
  // Whether the line just before (the last one put) was a movv that was not
  // itself combined; its destination and source are read from it.
  bool hasDestination = false;
  std::string scratch, sourceScratch;
  for (std::size_t i = 0; i < FInput.size(); ++i) {
    std::string& line = FInput[i];
    TLineForm form = FInputForms[i];
    ++FLineCounter;
    if (form.Operation != TOperation::Movv) {
      hasDestination = false;
      Put(std::move(line), i, form);
      continue;
    }
    if (!hasDestination || First(FOutput.back(), FOutputForms.back()) != Second(line, form, scratch) ||
        Second(FOutput.back(), FOutputForms.back(), sourceScratch) == First(line, form)) {
      hasDestination = true;
    } else {
      std::string source(Second(FOutput.back(), FOutputForms.back(), sourceScratch));
      const std::string indentation = Indentation(line);
      if (Wants(3)) Message(3, CombiningMessage(FOutput.back(), line));
      ReplaceLast(Commented(indentation, "//o5: ", FOutput.back()));
      Put(Commented(indentation, "//o5: ", line), i);
      if (HasSpace(source)) source = Quoted(source);
      line = indentation + "movv " + std::string(First(line, form)) + " " + source + ";";
      form = ReadForm(line);
      hasDestination = false;
    }
    Put(std::move(line), i, form);
  }
}

void TOptimizer::RemoveComments() {
  StartPass("o7");
  FOutput.reserve(FInput.size());
  FOutputForms.reserve(FInput.size());
  FOutputOrigins.reserve(FInputOrigins.size());
  for (std::size_t i = 0; i < FInput.size(); ++i) {
    if (!FInputForms[i].Comment) Put(std::move(FInput[i]), i, FInputForms[i]);
  }
}

}  // namespace vexmar
