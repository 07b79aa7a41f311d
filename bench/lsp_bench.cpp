// The language server's diagnostics round trip after an edit of a unit of
// 5,000 lines: an incremental change of one line, the check of the whole
// unit in memory, and the published diagnostics serialized as they go out.
// The baseline, measured in the same run on the same text, is the compiler
// alone (compile, end-of-unit checks, optimizer, link), so the ratio shows
// what the server adds; the goal for the round trip is 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "compiler/comp.h"
#include "lsp/Framing.h"
#include "lsp/Server.h"
#include "platform/TestDir.h"

namespace {

using vexmar::lsp::json;
using Clock = std::chrono::steady_clock;

// A mission of about `lines` lines: globals, and functions with locals, loops,
// conditions and calls.
std::string Unit(int lines) {
    std::string s = "mission bench;\nfunction PlaySound(id, volume); wcp;\nconst LIMIT = 10;\n";
    for (int i = 0, n = 3; n + 10 <= lines; ++i, n += 10) {
        const std::string k = std::to_string(i);
        s += "var G" + k + " = " + k + ";\nfunction F" + k + "(a, b);\nvar x, y = 3;\nbegin\n";
        s += "  x := a + b * " + k + ";\n  if (x > LIMIT) then y := PlaySound(x, 1) else inc(y);\n";
        s += "  while (y < x) do inc(y, 2);\n  G" + k + " := -y;\n  result := x;\nend;\n";
    }
    return s;
}

double CompileSeconds(const std::string& text) {
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        vexmar::TCompiler c;
        c.SetSource(text);
        c.SetFileName("bench.pas");
        c.Compile();
        c.Finish();
        benchmark::DoNotOptimize(c.Link());
        runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return *std::min_element(runs.begin(), runs.end());
}

void BM_DiagnosticsRoundTripAfterAnEdit(benchmark::State& state) {
    vexmar::TTestDir dir;
    const std::string text = Unit(static_cast<int>(state.range(0)));
    const double baseline = CompileSeconds(text);
    std::size_t sent = 0;
    vexmar::lsp::TServer server([&sent](const json& m) { sent += vexmar::lsp::FrameMessage(m.dump()).size(); });
    const std::string uri = vexmar::lsp::UriOfPath(dir.Path() + "bench.pas");
    server.Handle({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::object()}});
    server.Handle({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
                   {"params", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}}}});
    server.CheckAllDue();
    int version = 1;
    double total = 0;
    for (auto _ : state) {
        // "LIMIT = 10" becomes 11, 12, ...: line 3, characters 14 to the end.
        const json range = {{"start", {{"line", 2}, {"character", 14}}}, {"end", {{"line", 2}, {"character", 40}}}};
        const auto start = Clock::now();
        server.Handle({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"},
                       {"params", {{"textDocument", {{"uri", uri}, {"version", ++version}}},
                                   {"contentChanges", json::array({{{"range", range},
                                                                    {"text", std::to_string(version) + ";"}}})}}}});
        server.CheckAllDue();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    benchmark::DoNotOptimize(sent);
    const double roundTrip = total / static_cast<double>(state.iterations());
    state.counters["round_trip_ms"] = roundTrip * 1000;
    state.counters["compile_ms"] = baseline * 1000;
    state.counters["ratio_to_compile"] = roundTrip / baseline;
}

}  // namespace

BENCHMARK(BM_DiagnosticsRoundTripAfterAnEdit)->Arg(5000)->Unit(benchmark::kMillisecond);
