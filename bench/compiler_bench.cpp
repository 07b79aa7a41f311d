// Throughput of the script compiler on generated mission units of 10,000 and
// 100,000 lines: globals, game functions, and many user functions with
// locals, loops, conditions, calls and operators. Compile, end-of-unit checks,
// optimizer and link all run. Equal lines/s at both sizes shows that
// compiling is linear in the unit (symbol lookups do not scan the table).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/SymbolTable.h"
#include "compiler/comp.h"

namespace {

constexpr int kLinesPerFunction = 13;

std::string GeneratedUnit(int lines, int& lineCount) {
    std::string s = "mission bench;\nfunction PlaySound(id, volume); wcp;\nconst LIMIT = 10;\n";
    lineCount = 3;
    for (int i = 0; lineCount + kLinesPerFunction <= lines; ++i) {
        const std::string n = std::to_string(i);
        std::string call = "PlaySound(x, 1)";
        if (i > 0) {
            call = "F";
            call += std::to_string(i - 1);
            call += "(x, 1)";
        }
        s += "var G" + n + " = " + n + ";\n";
        s += "function F" + n + "(a, b);\n";
        s += "var x, y = 3;\n";
        s += "begin\n";
        s += "  x := a + b * " + n + " - G" + std::to_string(i / 2) + ";\n";
        s += "  if (x > LIMIT) then y := " + call + " else inc(y);\n";
        s += "  while (y < x) do begin\n";
        s += "    inc(y, 2);\n";
        s += "    if (not y = 5) then break;\n";
        s += "  end;\n";
        s += "  G" + n + " := -y;\n";
        s += "  result := x;\n";
        s += "end;\n";
        lineCount += kLinesPerFunction;
    }
    return s;
}

void BM_CompileUnit(benchmark::State& state) {
    int lines = 0;
    const std::string source = GeneratedUnit(static_cast<int>(state.range(0)), lines);
    std::size_t textSize = 0;
    for (auto _ : state) {
        vexmar::TCompiler compiler;
        compiler.SetSource(source);
        compiler.SetFileName("bench.pas");
        compiler.Compile();
        compiler.Finish();
        textSize = compiler.Link().size();
        benchmark::DoNotOptimize(textSize);
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.size()));
}

}  // namespace

BENCHMARK(BM_CompileUnit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

namespace {

// The IDE's Compile on the unit named by VEXMAR_BENCH_UNIT (bench/run.sh
// passes a generated mission): compile, end-of-unit checks with the
// optimizer, link, and the symbol snapshot the editor keeps, with the IDE's
// default verbosity and its messages collected as the output window would.
void BM_IdeCompile(benchmark::State& state) {
    const char* unit = std::getenv("VEXMAR_BENCH_UNIT");
    if (!unit) {
        state.SkipWithError("VEXMAR_BENCH_UNIT names no unit");
        return;
    }
    std::ifstream in(unit, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        std::vector<std::string> output;
        vexmar::TCompiler compiler;
        compiler.Verbosity = 1;
        compiler.SetMessageHandler([&output](const std::string& line) { output.push_back(line); });
        compiler.SetSource(source);
        compiler.SetFileName(unit);
        compiler.Compile();
        compiler.Finish();
        const std::string text = compiler.Link();
        vexmar::TSymbolTable symbols(compiler.Symbols());
        benchmark::DoNotOptimize(text.size() + output.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.size()));
}

}  // namespace

BENCHMARK(BM_IdeCompile)->Unit(benchmark::kMillisecond);
