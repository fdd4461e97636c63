// Linking the object file of a generated statement mix: time per source line should stay
// flat as the module grows.
#include <benchmark/benchmark.h>

#include <string>

#include "assembled_object.h"
#include "generated_sources.h"
#include "link/linker.h"
#include "platform/memory_platform.h"

namespace {

void BM_LinkStatementMix(benchmark::State& state) {
  const std::string object =
      kora::bench::assembled_object(kora::bench::statement_mix_source(state.range(0)));
  for (auto _ : state) {
    kora::MemoryFileSystem files;
    files.files["m.mpo"] = object;
    std::string out_text;
    std::string err_text;
    kora::StringOutputStream out(out_text);
    kora::StringOutputStream err(err_text);
    // The mix restarts its section every 200 lines, so later bytes overwrite earlier ones.
    benchmark::DoNotOptimize(
        kora::link::run_linker({"--allow-overlap", "-o", "m.bin", "m.mpo"}, files, out, err));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LinkStatementMix)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(3'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
