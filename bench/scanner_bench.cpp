// Scanning speed of both scanner classes over a large generated unit:
// preparation (for the standard scanner) and every token up to the end.

#include <benchmark/benchmark.h>

#include <string>

#include "scanner/Scanner.h"

namespace {

// Appends whole function blocks until the text reaches targetBytes, so the result can run past the
// target by up to one block. Each block has a two-line block comment, a line comment, several
// number forms, a string literal and nested begin/end blocks, so many token kinds appear.
std::string MakeSource(std::size_t targetBytes) {
  std::string src = "mission bench;\r\n\r\nvar total, count = 5;\r\n\r\n";
  for (int f = 0; src.size() < targetBytes; ++f) {
    const std::string n = std::to_string(f);
    src += "/* function " + n + "\r\n   spans two lines */\r\n";
    src += "function Step" + n + "(a, b);\r\nvar i, x;\r\nbegin\r\n";
    src += "  x := a * $1F + %101 - 1.5E+3; // mixed numbers\r\n";
    src += "  while (i < b) do\r\n  begin\r\n";
    src += "    SF_ShowMessage(\"step " + n + " of the loop\", i);\r\n";
    src += "    if (x <> 0) and (b > 2) then inc(total);\r\n";
    src += "  end;\r\nend;\r\n\r\n";
  }
  return src;
}

const std::string& Source() {
  // The function-local static builds the 4 << 20 = 4,194,304-byte text once, on first use. All
  // four benchmarks then share it outside their timing loops.
  static const std::string src = MakeSource(4 << 20);
  return src;
}

// views: each token as a view into the text instead of a copy.
void ScanAll(benchmark::State& state, vexmar::TScannerClass cls, bool views = false) {
  const std::string& src = Source();
  // Declared outside the loops, so one string receives every token across all iterations.
  std::string text;
  for (auto _ : state) {
    // A new scanner for each iteration makes every pass start at the beginning of the text.
    auto scanner = vexmar::CreateScanner(cls);
    scanner->SetText(src);
    std::size_t tokens = 0;
    // The loop checks after scanning, so the end-of-text token is also scanned and counted before
    // the loop stops.
    do {
      if (views) {
        benchmark::DoNotOptimize(scanner->NextTokenView());
      } else {
        scanner->NextToken(text);
      }
      ++tokens;
    } while (scanner->TokenKind() != vexmar::tkEndOfText);
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(src.size()));
}

void BM_ScanStandard(benchmark::State& state) {
  ScanAll(state, vexmar::TScannerClass::Standard);
}
void BM_ScanFast(benchmark::State& state) { ScanAll(state, vexmar::TScannerClass::Fast); }
void BM_ScanStandardViews(benchmark::State& state) {
  ScanAll(state, vexmar::TScannerClass::Standard, true);
}
void BM_PrepareStandard(benchmark::State& state) {
  const std::string& src = Source();
  // Times preparation alone, without scanning, over the same text.
  for (auto _ : state) benchmark::DoNotOptimize(vexmar::PrepareSource(src, true));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(src.size()));
}

BENCHMARK(BM_ScanStandard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanStandardViews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareStandard)->Unit(benchmark::kMillisecond);

}  // namespace
