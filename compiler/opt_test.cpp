/*
 * Checks TOptimizer against fixed expectations and against a plain reference. RunOn loads lines,
 * runs the optimizer at a given verbosity and collects both the result and every message. The
 * rewrite and random tests run each input at verbosity 3 and 1, so the pass-by-pass and the
 * all-at-once paths must give the same lines. Other tests fix the exact message texts, how text
 * splits into lines, and which input line each output line keeps as its origin. PlainOptimizer
 * rebuilds the three passes word by word with GetWord, and random programs drawn from tables of
 * awkward forms must come out of both the same.
 */
#include "compiler/opt.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Util.h"
#include "scanner/Scanner.h"

namespace vexmar {
namespace {

using Lines = std::vector<std::string>;

struct TRunResult {
  Lines Output;
  Lines Messages;
};

// The message procedure appends to the result this returns, so Messages holds every text passed on
// at the given level, in order; Output is copied only after Run.
TRunResult RunOn(const Lines& input, int verbosity = 3) {
  TOptimizer optimizer;
  TRunResult result;
  optimizer.Verbosity = verbosity;
  optimizer.OnMessage = [&](const std::string& text) { result.Messages.push_back(text); };
  optimizer.LoadFromLines(input);
  optimizer.Run();
  result.Output = optimizer.Output();
  return result;
}

TEST(Optimizer, Rewrites) {
  struct TCase {
    const char* Name;
    Lines Input;
    Lines Expected;
  };
  const TCase cases[] = {
      {"constant then copy", {"  movc A 5;", "  movv B A;"}, {"  movc B 5;"}},
      {"quoted constant with space", {"movc A \"a b\";", "movv B A;"}, {"movc B \"a b\";"}},
      {"quoted constant without space", {"movc A \"ab\";", "movv B A;"}, {"movc B ab;"}},
      {"quotes inside a constant are doubled",
       {"movc A  x\"y z;", "movv B A;"},
       {"movc B \" x\"\"y z\";"}},
      {"line in between", {"movc A 1;", "push v8;", "movv B A;"}, {"movc A 1;", "push v8;", "movv B A;"}},
      {"copy of another register", {"movc A 1;", "movv B C;"}, {"movc A 1;", "movv B C;"}},
      {"names compare case-sensitively", {"movc A 1;", "movv B a;"}, {"movc A 1;", "movv B a;"}},
      {"mnemonics in any case", {"MOVC A 1;", "Movv B A;"}, {"movc B 1;"}},
      {"folded constant does not fold again", {"movc A 5;", "movv B A;", "movv C B;"}, {"movc B 5;", "movv C B;"}},
      {"copy chain folds the first pair only",
       {"movv A S;", "movv B A;", "movv C B;"},
       {"movv B S;", "movv C B;"}},
      {"copy back to its source is kept", {"movv A B;", "movv B A;"}, {"movv A B;", "movv B A;"}},
      {"quoted copy source with space", {"movv A \"s t\";", "movv B A;"}, {"movv B \"s t\";"}},
      {"self copy removed", {"  movv X X;", "  push v8;"}, {"  push v8;"}},
      {"comment lines dropped", {"  // note", "//o3: x", "movc A 5; // kept"}, {"movc A 5; // kept"}},
      {"indentation of the copy line",
       {"movc A 5;", "      movv B A;"},
       {"      movc B 5;"}},
      {"trailing blanks are not indentation", {"  movc A 5;", "  movv B A;  "}, {"  movc B 5;"}},
      {"generated expression code",
       {"    movv v8 v24;", "    movv v25 v8;", "    movc v8 2;", "    movv v9 v8;", "    movv v8 v25;",
        "    addv v8 v8 v9;"},
       {"    movv v25 v24;", "    movc v9 2;", "    movv v8 v25;", "    addv v8 v8 v9;"}},
      // Nothing remembered must never match an operand, whatever its text.
      {"flag xxxxx after another line", {"  if v8", "  movv v8 xxxxx;"}, {"  if v8", "  movv v8 xxxxx;"}},
      {"flag xxxxx after a copy", {"movv v9 v8;", "movv v8 xxxxx;"}, {"movv v9 v8;", "movv v8 xxxxx;"}},
      {"flag XXXXX after a folded copy",
       {"movv A S;", "movv B A;", "movv C XXXXX;"},
       {"movv B S;", "movv C XXXXX;"}},
      {"empty source on the first line", {"movv A ;", "movv B ;"}, {"movv A ;", "movv B ;"}},
      // Only the operand's first ";" is dropped, wherever it stands.
      {"semicolon inside a copy's source", {"movc Ab 5;", "movv B A;b"}, {"movc B 5;"}},
      {"semicolon inside a self copy", {"movv Xy X;y", "push v8;"}, {"push v8;"}},
      {"second semicolon stays", {"movc A 5;", "movv B A;;"}, {"movc A 5;", "movv B A;;"}},
      // How words are read: single blanks part them, other blanks belong to them.
      {"tab after the mnemonic", {"movc\t A 5;", "movv B A;"}, {"movc B 5;"}},
      {"tab inside the first word", {"movc\tA 5;", "movv B A;"}, {"movc\tA 5;", "movv B A;"}},
      {"double blank joins the rest", {"movc A 5;", "movv  B A;"}, {"movc A 5;", "movv  B A;"}},
      {"double blank before the source", {"movc A 5;", "movv B  A;"}, {"movc A 5;", "movv B  A;"}},
      {"quoted mnemonic", {"movc A 5;", "\"movv\" B A;"}, {"movc B 5;"}},
      {"quoted destination read by the fold", {"movc A 5;", "movv \"x y\" A;", "movv Q x;"}, {"movc x y 5;", "movv Q x;"}},
      {"longer mnemonic", {"movcx A 5;", "movv B A;"}, {"movcx A 5;", "movv B A;"}},
      {"mnemonics alone have equal empty operands", {"movc", "movv", "movv B A;"}, {"movc  ;", "movv B A;"}},
      {"tab indentation and trailing tab", {"\tmovc A 5;\t", "\tmovv B A;\t"}, {"\tmovc B 5;"}},
  };
  // With rewrite messages the passes run one after another; without, every
  // line goes through all passes at once: both give the same lines.
  for (const TCase& c : cases) {
    for (int verbosity : {3, 1}) EXPECT_EQ(RunOn(c.Input, verbosity).Output, c.Expected) << c.Name << " " << verbosity;
  }
}

// The expected lists fix wording, order and the bracketed counter together. At level 0 nothing
// arrives, and even an empty input reports its result at level 1.
TEST(Optimizer, Messages) {
  struct TCase {
    const char* Name;
    Lines Input;
    int Verbosity;
    Lines Expected;
  };
  const Lines constantFold = {"  movc A 5;", "  movv B A;"};
  const TCase cases[] = {
      {"constant fold",
       constantFold,
       3,
       {"[0] optimizing o3...", "[2] combining \"movc A 5;\" and \"movv B A;\"", "[2] optimizing o8...",
        "[3] optimizing o5...", "[3] optimizing o7...", "[3] optimizer reduced lines from 2 to 1 lines."}},
      {"level 2 hides rewrites",
       constantFold,
       2,
       {"[0] optimizing o3...", "[2] optimizing o8...", "[3] optimizing o5...", "[3] optimizing o7...",
        "[3] optimizer reduced lines from 2 to 1 lines."}},
      {"level 1 shows the result only", constantFold, 1, {"[3] optimizer reduced lines from 2 to 1 lines."}},
      {"level 0 shows nothing", constantFold, 0, {}},
      {"self copy",
       {"push v8;", "  movv X X;"},
       3,
       {"[0] optimizing o3...", "[2] optimizing o8...", "[2] removing \"//o8: movv X X;\"",
        "[2] optimizing o5...", "[2] optimizing o7...", "[2] optimizer reduced lines from 2 to 1 lines."}},
      {"copy fold",
       {"movv A S;", "  movv B A;", "push v8;"},
       3,
       {"[0] optimizing o3...", "[3] optimizing o8...", "[3] optimizing o5...",
        "[2] combining \"movv A S;\" and \"movv B A;\"", "[3] optimizing o7...",
        "[3] optimizer reduced lines from 3 to 2 lines."}},
      {"empty input", {}, 1, {"[0] optimizer reduced lines from 0 to 0 lines."}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(RunOn(c.Input, c.Verbosity).Messages, c.Expected) << c.Name;
  }
}

TEST(Optimizer, LineEnds) {
  struct TCase {
    const char* Text;
    Lines Expected;
  };
  // In "a\n\rb" the LF ends "a" and the lone CR then ends an empty line, giving three lines. In
  // "a\r\n\r\n" only the last line end adds nothing, so one empty line remains.
  const TCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const TCase& c : cases) {
    TOptimizer optimizer;
    optimizer.LoadFromText(c.Text);
    optimizer.Run();
    EXPECT_EQ(optimizer.Output(), c.Expected) << c.Text;
  }
  // Lines handed over as a list split the same way as their text.
  EXPECT_EQ(RunOn({"x\ny", "", "z\r\n"}).Output, (Lines{"x", "y", "", "z", ""}));
  // A list entry that holds a line end counts as two input lines in the result message: one entry
  // gives 2 lines in, and the fold leaves 1 out.
  EXPECT_EQ(RunOn({"movc A 5;\r\nmovv B A;"}).Messages.back(),
            "[3] optimizer reduced lines from 2 to 1 lines.");
}

// Every line that stays keeps the origin of the line it came from; a folded
// pair takes the origin of the copy it was folded into.
TEST(Optimizer, OutputLinesKeepTheirOrigins) {
  TOptimizer optimizer;
  const TLineOrigins origins{{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0}, {0, 6, 0}};
  optimizer.LoadFromLines({"  movc v8 5;", "  movv v9 v8;", "  movv v3 v3;", "  //c", "  movv v1 v2;", "  push v1;"},
                          &origins);
  optimizer.Run();
  EXPECT_EQ(optimizer.Output(), (Lines{"  movc v9 5;", "  movv v1 v2;", "  push v1;"}));
  std::vector<int> lines;
  for (const TLineOrigin& o : optimizer.TakeOrigins()) lines.push_back(o.Line);
  EXPECT_EQ(lines, (std::vector<int>{2, 5, 6}));

  optimizer.LoadFromLines({"  push v1;"}, nullptr);  // untraced lines give no origins
  optimizer.Run();
  EXPECT_TRUE(optimizer.TakeOrigins().empty());
}

TEST(Optimizer, RunsWithoutMessageProcedure) {
  TOptimizer optimizer;
  optimizer.LoadFromText("movc A 5;\nmovv B A;\nmovv X X;\n");
  optimizer.Run();
  // The third line is a self copy and is removed, and the final line end adds no empty line, so
  // only the folded constant is left.
  EXPECT_EQ(optimizer.Output(), Lines{"movc B 5;"});
}

// The passes over lines read word by word with GetWord, as plainly as they
// can be written; the optimizer must rewrite random lines exactly as they do.
Lines PlainOptimizer(const Lines& input) {
  // Dropped marks a line that a pass turned into a comment. Its text is empty, and only the mark
  // tells later passes to skip it.
  struct TPlain {
    std::string Text;
    bool Dropped = false;  // a line a pass turned into a comment
  };
  using TPlainLines = std::vector<TPlain>;
  // A dropped line reads as "//", so no later pass holds or folds it. Any other line's first word
  // is trimmed and upper-cased, so mnemonics compare in any case.
  const auto operation = [](const TPlain& line) {
    return line.Dropped ? std::string("//") : UpperCase(Trim(GetWord(line.Text, 0)));
  };
  const auto isMove = [&](const TPlain& line, const char* name) { return operation(line) == name; };
  const auto first = [](const TPlain& line) { return GetWord(line.Text, 1); };
  // Only the first ';' is removed, wherever it stands: "A;b" gives "Ab" and "A;;" gives "A;",
  // which is why "movv B A;;" does not fold.
  const auto second = [](const TPlain& line) {
    std::string word = GetWord(line.Text, 2);
    if (const auto at = word.find(';'); at != std::string::npos) word.erase(at, 1);
    return word;
  };
  // Trailing blanks, meaning any character up to a space, are cut before the leading ones are
  // taken, so they never count as indentation.
  const auto indentation = [](std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    return LeadingBlanks(text);
  };
  // Only a value with a space is quoted. With doubling, as for constants, inner quotes are
  // doubled: the value  x"y z becomes " x""y z".
  const auto quoted = [](const std::string& s, bool doubling) {
    if (s.find(' ') == std::string::npos) return s;
    std::string result = "\"";
    for (char ch : s) result += doubling && ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return result + '"';
  };
  // A pass that folds a held line into the next one it accepts.
  const auto folding = [&](const TPlainLines& lines, auto holds, auto folds, const char* mnemonic, bool doubling) {
    TPlainLines out;
    std::optional<TPlain> held;
    for (const TPlain& line : lines) {
      if (held && folds(*held, line)) {
        out.push_back({"", true});
        out.push_back({"", true});
        out.push_back({indentation(line.Text) + mnemonic + first(line) + " " + quoted(second(*held), doubling) + ";"});
        held.reset();
        continue;
      }
      if (held) out.push_back(*held);
      held.reset();
      if (holds(line)) held = line;
      else out.push_back(line);
    }
    if (held) out.push_back(*held);
    return out;
  };
  TPlainLines lines;
  for (const std::string& text : input) lines.push_back({text});
  // Constants come first. A movc is held and folded into a directly following movv whose source
  // equals its destination, with its value quoted and inner quotes doubled.
  lines = folding(
      lines, [&](const TPlain& l) { return isMove(l, "MOVC"); },
      [&](const TPlain& a, const TPlain& b) { return isMove(b, "MOVV") && first(a) == second(b); }, "movc ", true);
  // Self copies are dropped between the two folding passes, so the copy pass never holds one.
  for (TPlain& line : lines)
    if (isMove(line, "MOVV") && first(line) == second(line)) line = {"", true};
  lines = folding(
      lines, [&](const TPlain& l) { return isMove(l, "MOVV"); },
      [&](const TPlain& a, const TPlain& b) {
        // The last test keeps a copy back to its own source: movv A B; movv B A stays as it is.
        return isMove(b, "MOVV") && first(a) == second(b) && second(a) != first(b);
      },
      "movv ", false);
  Lines result;
  // Original comment lines and dropped ones both read as starting with "//", and both are left out
  // here.
  for (const TPlain& line : lines)
    if (!operation(line).starts_with("//")) result.push_back(line.Text);
  return result;
}

// The result is written over the lines as they are read; a fold that makes
// a line longer than the two it stands for (a constant's quotes doubled) must
// not overwrite the lines after it, wherever it stands, and the origins
// follow the lines all the same.
TEST(Optimizer, LinesMadeLongerThanTheirInputLeaveTheRestWhole) {
  // Head varies what stands before the fold. HeadOrigins lists the origins its output keeps, so
  // its size is also the index of the folded line in the output.
  struct TCase {
    Lines Head;
    std::vector<int> HeadOrigins;
  };
  const TCase cases[] = {
      {{}, {}},
      {{"  push v1;"}, {1}},
      {{"  movc A 1;", "  movv B A;"}, {2}},
  };
  // Forty quotes, doubled to eighty, make the folded line longer than both input lines together,
  // which the assertion below checks.
  const Lines fold = {"movc X  " + std::string(40, '"') + "q r;", "movv Y X;"};
  const Lines tail = {"  movc C 7;", "  movv D C;", "  push D;", "  movv E E;", "  pop F;"};
  for (const TCase& c : cases) {
    Lines input = c.Head;
    input.insert(input.end(), fold.begin(), fold.end());
    input.insert(input.end(), tail.begin(), tail.end());
    TLineOrigins origins;
    for (std::size_t i = 0; i < input.size(); ++i) origins.push_back({0, static_cast<std::int32_t>(i + 1), 0});
    TOptimizer optimizer;
    optimizer.LoadFromLines(input, &origins);
    optimizer.Run();
    const Lines expected = PlainOptimizer(input);
    ASSERT_GT(expected[c.HeadOrigins.size()].size(), fold[0].size() + fold[1].size());
    EXPECT_EQ(optimizer.Output(), expected) << c.Head.size();
    std::vector<int> lines;
    for (const TLineOrigin& o : optimizer.TakeOrigins()) lines.push_back(o.Line);
    std::vector<int> want = c.HeadOrigins;
    const int folded = static_cast<int>(c.Head.size()) + 2;
    // Trace: the fold keeps its copy's origin, folded. In the tail, movc C 7 and movv D C fold to
    // folded + 2, push D keeps folded + 3, the self copy at folded + 4 is dropped, and pop F keeps
    // folded + 5.
    for (int line : {folded, folded + 2, folded + 3, folded + 5}) want.push_back(line);
    EXPECT_EQ(lines, want) << c.Head.size();
  }
}

TEST(Optimizer, RewritesRandomLinesAsWordByWordPasses) {
  const char* const indents[] = {"", "  ", "\t", " \t"};
  const char* const mnemonics[] = {"movc", "movv", "movv", "MOVV", "Movc", "\"movv\"", "movcx", "movv\t", "//", "push"};
  const char* const blanks[] = {" ", " ", " ", "  ", "\t"};
  const char* const operands[] = {"A", "B", "A", "B", "a", "A;", ";", "A;B", "\"A\"", "\"a b\"", "\"x\"\"y z", ""};
  const char* const ends[] = {";", ";", "", " ", "\t", ";;", "; // c"};
  // A fixed seed makes every run draw the same 3000 programs of six lines. The tables repeat
  // entries to weight the draw, and they include quotes, tabs, stray ';' and comments.
  std::mt19937 random(17);
  const auto pick = [&](const auto& table) { return std::string(table[random() % std::size(table)]); };
  for (int program = 0; program < 3000; ++program) {
    Lines input;
    for (int i = 0; i < 6; ++i)
      input.push_back(pick(indents) + pick(mnemonics) + pick(blanks) + pick(operands) + pick(blanks) + pick(operands) +
                      pick(ends));
    const Lines expected = PlainOptimizer(input);
    for (int verbosity : {3, 1}) {
      // ASSERT stops at the first mismatch and prints the input that caused it, together with the
      // verbosity.
      ASSERT_EQ(RunOn(input, verbosity).Output, expected) << ::testing::PrintToString(input) << " " << verbosity;
    }
  }
}

}  // namespace
}  // namespace vexmar
