// Whole in-process assemblies of generated sources, so that cost per line or per name can
// be compared across sizes: a flat time per item means no step grows with the source.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "driver/assembler.h"
#include "driver/memory_platform.h"
#include "generated_sources.h"

namespace {

using kora::bench::sorted_labels_source;
using kora::bench::statement_mix_source;

void assemble(benchmark::State& state, const std::string& source,
              const std::vector<std::string>& args) {
  for (auto _ : state) {
    kora::MemoryFileSystem files;
    files.files["b.asm"] = source;
    std::string out;
    std::string err;
    kora::StringOutputStream out_stream(out);
    kora::StringOutputStream err_stream(err);
    kora::FixedClock clock(0);
    kora::Platform platform{files, clock, out_stream, err_stream};
    benchmark::DoNotOptimize(kora::run_assembler(platform, args));
  }
}

void BM_SortedLabels(benchmark::State& state) {
  const std::string source = sorted_labels_source(state.range(0));
  assemble(state, source, {"-l", "-o", "b.asm"});
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortedLabels)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_StatementMix(benchmark::State& state) {
  const std::string source = statement_mix_source(state.range(0));
  assemble(state, source, {"b.asm"});
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StatementMix)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
