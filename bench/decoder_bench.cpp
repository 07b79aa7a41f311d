// Throughput of the IFF decoder on a generated binary file of several MB: many
// small chunks of guessed values and strings, mesh chunks for the game-format
// decoders, colour maps for the byte dump, and deep form nesting. Equal bytes/s
// at both sizes shows the decode is linear in the file.
#include <benchmark/benchmark.h>

#include <string>

#include "iff/IffTesting.h"
#include "decoder/DecodeCheck.h"
#include "decoder/iffd.h"
#include "platform/Files.h"

namespace {

using namespace vexmar::fixture;

std::string GeneratedFile(int scale) {
    std::string mesh;
    for (int i = 0; i < 200; ++i) mesh += F32(static_cast<float>(i) * 0.25f);
    std::string face;
    for (int i = 0; i < 70; ++i) face += Le32(static_cast<std::uint32_t>(i * 7919));
    std::string cmap;
    for (int i = 0; i < 768; ++i) cmap += static_cast<char>(i);
    std::string body;
    const int objects = 1500 * scale;
    for (int i = 0; i < objects; ++i) {
        std::string guessed = Le32(static_cast<std::uint32_t>(i)) + F32(static_cast<float>(i) / 3.0f) +
                               Z("object name " + std::to_string(i)) + Le32(0xEB1003A3u + static_cast<std::uint32_t>(i));
        std::string nested = Chunk("VERS", Le32(1));
        for (int depth = 0; depth < 4; ++depth) nested = Form("NEST", nested);
        body += Form("OBJ_", Chunk("DATA", guessed) + Chunk("VERT", mesh) + Chunk("FACE", face) + Chunk("CMAP", cmap) +
                                 nested);
    }
    return Form("MESH", body);
}

// `check`: the text is also built in memory and compared with the file, as
// vexmar-iff and the IDE do after every decode.
void BM_Decode(benchmark::State& state, bool exact, bool check = false) {
    const std::string file = GeneratedFile(static_cast<int>(state.range(0)));
    vexmar::TIffDecodeSettings settings;
    settings.Exact = exact;
    std::size_t textSize = 0;
    for (auto _ : state) {
        std::string text = vexmar::DecodeIff(file, "bench.iff", settings);
        textSize = text.size();
        benchmark::DoNotOptimize(text.data());
        if (check) benchmark::DoNotOptimize(vexmar::CheckDecodedText(text, file).Same);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
    state.counters["text_MB"] = static_cast<double>(textSize) / 1e6;
}

void BM_DecodeDefault(benchmark::State& state) { BM_Decode(state, false); }
void BM_DecodeExact(benchmark::State& state) { BM_Decode(state, true); }
void BM_DecodeDefaultChecked(benchmark::State& state) { BM_Decode(state, false, true); }
void BM_DecodeExactChecked(benchmark::State& state) { BM_Decode(state, true, true); }

// As vexmar-iff decodes: the text streams in blocks into a spool file, and
// the check reads it back from there.
void BM_DecodeStreamedChecked(benchmark::State& state) {
    const std::string file = GeneratedFile(static_cast<int>(state.range(0)));
    const vexmar::TIffDecodeSettings settings;
    for (auto _ : state) {
        vexmar::TSpoolFile spool;
        vexmar::DecodeIffStream(file, "bench.iff", settings, [&spool](std::string_view block) { spool.Write(block); },
                                std::size_t{1} << 20);
        benchmark::DoNotOptimize(vexmar::CheckDecodedText(spool.View(), file).Same);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

BENCHMARK(BM_DecodeDefault)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeExact)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDefaultChecked)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeExactChecked)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeStreamedChecked)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
