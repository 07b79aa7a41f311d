// Peephole optimizer over the script assembly lines of one unit: folds a
// constant move into the copy that directly follows it, drops self-copies,
// folds a copy into the copy of its destination that directly follows it, and
// finally removes all comment lines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

  // Runs all passes over the loaded lines (which it consumes) and leaves the
  // result in Output().
  void Run();

  const std::vector<std::string>& Output() const { return FOutput; }
  std::vector<std::string> TakeOutput() { return std::move(FOutput); }

 private:
  void Message(int level, const std::string& text) const;
  void StartPass(const char* name);
  void NextPass();
  void CombineConstantMoves();  // o3
  void RemoveSelfCopies();      // o8
  void CombineCopies();         // o5
  void RemoveComments();        // o7

  std::vector<std::string> FInput;
  std::vector<std::string> FOutput;
  std::size_t FLineCounter = 0;
};

}  // namespace vexmar
