// Throughput of the IFF container: writing forms and chunks, building the
// reader's tree, walking elements and hashing names.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "iff/IffReader.h"
#include "iff/IffWriter.h"
#include "iff/crc32.h"

namespace vexmar {
namespace {

// A mission-like file: forms of property chunks holding small values, `chunks` chunks in all.
void WriteSample(TIffWriter& w, std::int64_t chunks) {
    // A new PROP form opens every 16 chunks, and the previous one is closed first. With 40 chunks,
    // PROP forms open at i = 0, 16 and 32, and the third is closed after the loop.
    w.OpenForm("MISN");
    for (std::int64_t i = 0; i < chunks; ++i) {
        if (i % 16 == 0) {
            if (i > 0) w.CloseForm();
            w.OpenForm("PROP");
        }
        // Adding the index to a base gives every chunk its own ID.
        w.OpenChunk(static_cast<std::uint32_t>(0x56A0F92F + i));
        w.WriteLong(static_cast<std::int32_t>(i));
        w.WriteFloat(0.5f);
        // Every third chunk also gets a string, so chunk sizes are not all the same.
        if (i % 3 == 0) w.WriteCString("ObjectName");
        w.CloseChunk();
    }
    // With zero chunks no PROP form was opened, so this guard keeps the close calls matched to the
    // open ones.
    if (chunks > 0) w.CloseForm();
    w.CloseForm();
}

// Builds the sample in memory once. The compression, reader and scan benchmarks use it as input
// outside their timing loops.
std::string SampleImage(std::int64_t chunks) {
    TIffWriter w("", wmMemory);
    WriteSample(w, chunks);
    return w.Memory();
}

void BM_IffWriterMemory(benchmark::State& state) {
    std::int64_t bytes = 0;
    for (auto _ : state) {
        TIffWriter w("", wmMemory);
        WriteSample(w, state.range(0));
        // Bytes are summed from the real image size of each iteration, not from the chunk count.
        bytes += static_cast<std::int64_t>(w.Memory().size());
        benchmark::DoNotOptimize(w.Memory().data());
        w.Discard();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_IffWriterMemory)->Arg(1 << 10)->Arg(1 << 16);

void BM_IffWriterFile(benchmark::State& state) {
    // The process ID in the name lets concurrent runs use different temporary files. The file is
    // removed after the loop.
    std::string path = (std::filesystem::temp_directory_path() / ("vexmar-bench-" + std::to_string(::getpid()) + ".iff")).string();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        TIffWriter w(path, wmFile);
        WriteSample(w, state.range(0));
        // The writer's position after writing is what this benchmark counts as the bytes written.
        bytes += w.GetPosition();
        w.Destroy();
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_IffWriterFile)->Arg(1 << 16);

void BM_IffWriterCompressed(benchmark::State& state) {
    // The whole sample image is compressed into one ZLIB chunk inside a PACK form. Throughput is
    // counted in input bytes, not compressed bytes.
    std::string input = SampleImage(state.range(0));
    for (auto _ : state) {
        TIffWriter w("", wmMemory);
        w.OpenForm("PACK");
        w.OpenChunk(IffId("ZLIB"));
        w.WriteCompressed(input.data(), input.size());
        w.CloseChunk();
        w.CloseForm();
        benchmark::DoNotOptimize(w.Memory().data());
        w.Discard();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_IffWriterCompressed)->Arg(1 << 14);

void BM_IffReaderBuild(benchmark::State& state) {
    std::string image = SampleImage(state.range(0));
    for (auto _ : state) {
        // Throughput covers building the reader's chunk tree from the image. Reading the chunk
        // count keeps the result in use.
        TIffReader r(image);
        benchmark::DoNotOptimize(r.Chunks().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_IffReaderBuild)->Arg(1 << 10)->Arg(1 << 16);

void BM_IffScanWalk(benchmark::State& state) {
    std::string image = SampleImage(state.range(0));
    for (auto _ : state) {
        TIffScan scan(image);
        TIffElement e;
        std::int64_t n = 0;
        while (scan.Next(e)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_IffScanWalk)->Arg(1 << 16);

void BM_NameHash(benchmark::State& state) {
    // The hash runs over a string of the same repeated character, 16 bytes or 64 KiB long, so only
    // the length changes between the two runs.
    std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) benchmark::DoNotOptimize(NameHash(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NameHash)->Arg(16)->Arg(1 << 16);

}  // namespace
}  // namespace vexmar
