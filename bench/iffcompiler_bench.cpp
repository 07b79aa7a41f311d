// Throughput of the IFF source compiler on a generated text of several MB: many
// forms and chunks of every value type, and one large WCP_ASM block. Equal
// bytes/s at both sizes shows the compile is linear in the text.
#include <benchmark/benchmark.h>

#include <string>

#include "iffsource/IffCompiler.h"
#include "scanner/Scanner.h"

namespace {

// Builds a source text with CRLF line ends. A header declares the constants speed and title and
// the type int. One FORM "MISN" then holds 8000 × scale OBJ_ forms and a single FUNC chunk whose
// WCP_ASM block has 4000 × scale functions. Going from scale 1 to scale 4 makes the text four
// times larger, which is what the linearity comparison relies on.
std::string GeneratedSource(int scale) {
    std::string text = "IFF \"bench.iff\"\r\n{\r\n  const speed = 100, title = \"Bench\"\r\n  type int = long\r\n"
                       "  FORM \"MISN\"\r\n  {\r\n";
    const int forms = 8000 * scale;
    for (int i = 0; i < forms; ++i) {
        const std::string n = std::to_string(i);
        // Each OBJ_ form uses the header's title, speed and int, so every form makes the compiler
        // resolve names. One chunk is named by a string and one by a hex number. The index n keeps
        // the values and the crc32 name different in each form.
        text += "    FORM \"OBJ_\"\r\n    {\r\n      CHUNK \"NAME\" { cstring \"object " + n + "\" cstring title }\r\n" +
                "      CHUNK $56A0F92F\r\n      {\r\n        long " + n + "\r\n        int speed\r\n" +
                "        float -1.5 double 2.25e3\r\n        byte[4] 1, 2, 3, 4 word 65535\r\n        crc32 obj_" + n +
                "\r\n      }\r\n    }\r\n";
    }
    text += "    CHUNK \"FUNC\"\r\n    {\r\n      WCP_ASM\r\n      {\r\n";
    const int functions = 4000 * scale;
    for (int i = 0; i < functions; ++i) {
        // The function name carries the index, so each of the 4000 × scale functions is declared
        // under its own name.
        text += "        FUNC func_" + std::to_string(i) +
                " 2\r\n        {\r\n          alloc 4;\r\n          movc v8 -5;\r\n          movv v9 v8;\r\n"
                "          if v8\r\n          {\r\n            goto \"012e\";\r\n          }\r\n          else\r\n"
                "          {\r\n            SF_ShowMessage v8, v9, 3, speed;\r\n          }\r\n"
                "          label \"012e\";\r\n          opv v1 7 v9;\r\n          return v8;\r\n        }\r\n";
    }
    // Closes, in order, the four blocks still open: WCP_ASM, the FUNC chunk, FORM "MISN" and the
    // IFF block.
    text += "      }\r\n    }\r\n  }\r\n}\r\n";
    return text;
}

void Compile(benchmark::State& state, vexmar::TScannerClass scannerClass) {
    const std::string text = GeneratedSource(static_cast<int>(state.range(0)));
    // The scanner class is a process-wide setting. It is saved here and restored after the loop,
    // so other benchmarks in the same run keep their class.
    const vexmar::TScannerClass saved = vexmar::ScannerClass();
    vexmar::SetScannerClass(scannerClass);
    std::size_t written = 0;
    for (auto _ : state) {
        vexmar::TIffCompiler compiler;
        // Only the size of the last output stream is kept. It feeds the output_MB counter after
        // the loop.
        compiler.OnOutput = [&](const std::string& stream, const std::string&) { written = stream.size(); };
        compiler.CompileText(text);
        benchmark::DoNotOptimize(written);
    }
    vexmar::SetScannerClass(saved);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["output_MB"] = static_cast<double>(written) / 1e6;
}

// Both benchmarks compile the same generated text and differ only in the scanner class, so their
// rates compare the scanners directly.
void BM_IffCompileStandardScanner(benchmark::State& state) { Compile(state, vexmar::TScannerClass::Standard); }
void BM_IffCompileFastScanner(benchmark::State& state) { Compile(state, vexmar::TScannerClass::Fast); }

BENCHMARK(BM_IffCompileStandardScanner)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IffCompileFastScanner)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
