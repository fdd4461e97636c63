// Whole in-process assemblies of generated sources, so that cost per line or per name can
// be compared across sizes: a flat time per item means no step grows with the source.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "driver/assembler.h"
#include "generated_sources.h"
#include "platform/memory_platform.h"

namespace {

using kora::bench::random_labels_source;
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

void BM_RandomLabels(benchmark::State& state) {
  const std::string source = random_labels_source(state.range(0));
  assemble(state, source, {"-l", "-o", "b.asm"});
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RandomLabels)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The second argument: 0 without a listing, 1 with one, 2 with the cross-reference map too.
void BM_StatementMix(benchmark::State& state) {
  const std::string source = statement_mix_source(state.range(0));
  static const std::vector<std::string> kArgs[] = {{"-l", "b.asm"}, {"b.asm"}, {"-x", "b.asm"}};
  static const char* const kLabels[] = {"without listing", "listing", "listing and map"};
  assemble(state, source, kArgs[state.range(1)]);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(kLabels[state.range(1)]);
}
BENCHMARK(BM_StatementMix)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
