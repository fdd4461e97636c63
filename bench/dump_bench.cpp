// Dumping and disassembling an object file of about 1 MB: the disassembly should cost a small
// multiple of the dump, both in proportion to the file.
#include <benchmark/benchmark.h>

#include <string>

#include "assembled_object.h"
#include "dump/command_line.h"
#include "generated_sources.h"
#include "platform/memory_platform.h"

namespace {

// Standard output that keeps nothing.
class DiscardedStream : public kora::OutputStream {
 protected:
  bool write_out(const char*, std::size_t) override { return true; }
};

const std::string& object(long lines) {
  static const std::string text =
      kora::bench::assembled_object(kora::bench::defined_labels_source(lines));
  return text;
}

void run(benchmark::State& state, const std::vector<std::string>& args) {
  const std::string& mpo = object(state.range(0));
  for (auto _ : state) {
    kora::MemoryFileSystem files;
    files.files["m.mpo"] = mpo;
    DiscardedStream out;
    DiscardedStream err;
    benchmark::DoNotOptimize(kora::dump::run_dump(files, out, err, args));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(mpo.size()));
  state.counters["object_bytes"] = static_cast<double>(mpo.size());
}

void BM_DumpObject(benchmark::State& state) { run(state, {"m.mpo"}); }
void BM_DisassembleObject(benchmark::State& state) { run(state, {"--disassemble", "m.mpo"}); }
void BM_CheckObject(benchmark::State& state) { run(state, {"--check", "m.mpo"}); }

BENCHMARK(BM_CheckObject)->Arg(130'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpObject)->Arg(130'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisassembleObject)->Arg(130'000)->Unit(benchmark::kMillisecond);

}  // namespace
