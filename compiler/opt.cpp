#include "compiler/opt.h"

#include <optional>
#include <string>

#include "platform/Util.h"
#include "scanner/Scanner.h"

namespace vexmar {

namespace {

bool IsBlank(char ch) { return static_cast<unsigned char>(ch) <= 32; }

// The blanks in front of a line. Trailing blanks are cut first, so that they
// never turn part of the instruction into "indentation".
std::string Indentation(std::string_view line) {
  std::size_t e = line.size();
  while (e > 0 && IsBlank(line[e - 1])) --e;
  return LeadingBlanks(line.substr(0, e));
}

struct TLineParts {
  std::string Operation;  // word 0, upper case
  std::string First;      // word 1
  std::string Second;     // word 2 without its first ";"
};

TLineParts SplitLine(const std::string& line) {
  TLineParts parts{UpperCase(Trim(GetWord(line, 0))), GetWord(line, 1), GetWord(line, 2)};
  if (const auto semicolon = parts.Second.find(';'); semicolon != std::string::npos)
    parts.Second.erase(semicolon, 1);
  return parts;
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
    if (line.find_first_of("\r\n") == std::string::npos) {
      FInput.push_back(line);
    } else {
      // As a text, this line is followed by a line end of its own.
      AppendLines(line + "\r\n", FInput);
    }
    if (traced) FInputOrigins.resize(FInput.size(), (*origins)[i]);
  }
}

void TOptimizer::Put(std::string line, std::size_t from) {
  FOutput.push_back(std::move(line));
  if (from < FInputOrigins.size()) FOutputOrigins.push_back(FInputOrigins[from]);
}

void TOptimizer::Message(int level, const std::string& text) const {
  if (OnMessage && level <= Verbosity)
    OnMessage("[" + std::to_string(FLineCounter) + "] " + text);
}

void TOptimizer::StartPass(const char* name) {
  Message(2, std::string("optimizing ") + name + "...");
}

void TOptimizer::NextPass() {
  FInput = std::move(FOutput);
  FOutput.clear();
  FInputOrigins = std::move(FOutputOrigins);
  FOutputOrigins.clear();
}

void TOptimizer::Run() {
  const std::size_t linesBefore = FInput.size();
  FOutput.clear();
  FOutputOrigins.clear();
  if (FInputOrigins.size() != FInput.size()) FInputOrigins.clear();
  FLineCounter = 0;
  CombineConstantMoves();
  NextPass();
  RemoveSelfCopies();
  NextPass();
  CombineCopies();
  NextPass();
  RemoveComments();
  FInput.clear();
  FInputOrigins.clear();
  Message(1, "optimizer reduced lines from " + std::to_string(linesBefore) + " to " +
                 std::to_string(FOutput.size()) + " lines.");
}

// movc A V; movv B A;  ->  movc B V;
void TOptimizer::CombineConstantMoves() {
  StartPass("o3");
  FLineCounter = 0;
  FOutput.reserve(FInput.size());
  FOutputOrigins.reserve(FInputOrigins.size());
  // Destination and constant of a movc on the line just before; empty when
  // that line was anything else.
  std::optional<std::string> destination;
  std::string constant;
  std::string previous;
  for (std::size_t i = 0; i < FInput.size(); ++i) {
    std::string& line = FInput[i];
    ++FLineCounter;
    const TLineParts parts = SplitLine(line);
    if (parts.Operation == "MOVC") {
      destination = parts.First;
      constant = parts.Second;
    } else {
      if (parts.Operation == "MOVV" && destination == parts.Second) {
        const std::string indentation = Indentation(line);
        FOutput.back() = Commented(indentation, "//o3: ", FOutput.back());
        Put(Commented(indentation, "//o3: ", line), i);
        Message(3, CombiningMessage(previous, line));
        if (HasSpace(constant)) constant = QuotedDoubling(constant);
        line = indentation + "movc " + parts.First + " " + constant + ";";
      }
      destination.reset();
      constant.clear();
    }
    Put(line, i);
    previous = std::move(line);
  }
}

// movv X X;  ->  (nothing)
void TOptimizer::RemoveSelfCopies() {
  StartPass("o8");
  FLineCounter = 0;
  FOutput.reserve(FInput.size());
  FOutputOrigins.reserve(FInputOrigins.size());
  for (std::size_t i = 0; i < FInput.size(); ++i) {
    std::string& line = FInput[i];
    ++FLineCounter;
    const TLineParts parts = SplitLine(line);
    if (parts.Operation == "MOVV" && parts.First == parts.Second) {
      line = Commented(Indentation(line), "//o8: ", line);
      Message(3, "removing " + Quoted(Trim(line)));
    }
    Put(std::move(line), i);
  }
}

// movv A S; movv B A;  ->  movv B S;  (unless S is B)
void TOptimizer::CombineCopies() {
  StartPass("o5");
  FLineCounter = 0;
  FOutput.reserve(FInput.size());
  FOutputOrigins.reserve(FInputOrigins.size());
  // Destination and source of a movv on the line just before that was not
  // itself combined; no destination otherwise.
  std::optional<std::string> destination;
  std::string source;
  std::string previous;
  for (std::size_t i = 0; i < FInput.size(); ++i) {
    std::string& line = FInput[i];
    ++FLineCounter;
    const TLineParts parts = SplitLine(line);
    if (parts.Operation != "MOVV") {
      destination.reset();
      source.clear();
      Put(std::move(line), i);
      continue;
    }
    if (destination != parts.Second || source == parts.First) {
      destination = parts.First;
    } else {
      const std::string indentation = Indentation(line);
      FOutput.back() = Commented(indentation, "//o5: ", FOutput.back());
      Put(Commented(indentation, "//o5: ", line), i);
      Message(3, CombiningMessage(previous, line));
      if (HasSpace(source)) source = Quoted(source);
      line = indentation + "movv " + parts.First + " " + source + ";";
      destination.reset();
    }
    source = parts.Second;
    Put(line, i);
    previous = std::move(line);
  }
}

void TOptimizer::RemoveComments() {
  StartPass("o7");
  FOutput.reserve(FInput.size());
  FOutputOrigins.reserve(FInputOrigins.size());
  for (std::size_t i = 0; i < FInput.size(); ++i) {
    if (!Trim(GetWord(FInput[i], 0)).starts_with("//")) Put(std::move(FInput[i]), i);
  }
}

}  // namespace vexmar
