// The simulator's speed on the plain board without a trace: instructions a second of the
// core running a loop of the common instruction groups.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/board.h"
#include "sim/core.h"
#include "sim/run_loop.h"

namespace {

using kora::sim::Board;
using kora::sim::BoardDescription;
using kora::sim::Core;
using kora::sim::RunLimits;
using kora::sim::Unwatched;

// A loop of moves, arithmetic on registers, memory and the stack, a peripheral write and
// the jumps that close it, at >F000.
const std::vector<std::uint8_t> kLoop = {
    0x72, 0x00, 0x07,  // F000 MOV  %>00,R7
    0x28, 0x01,        // F003 ADD  %>01,A
    0x48, 0x02, 0x03,  // F005 ADD  R2,R3
    0xD3, 0x04,        // F008 INC  R4
    0xC0,              // F00A MOV  A,B
    0x35, 0x05,        // F00B XOR  R5,B
    0x8B, 0x20, 0x00,  // F00D STA  @>2000
    0x8A, 0x20, 0x01,  // F010 LDA  @>2001
    0xB8,              // F013 PUSH A
    0xC9,              // F014 POP  B
    0x82, 0x04,        // F015 MOVP A,P4
    0xDA, 0x07, 0xE9,  // F017 DJNZ R7,>F003
    0xE0, 0xE4,        // F01A JMP  >F000
};

void BM_PlainBoardLoop(benchmark::State& state) {
  Board board{BoardDescription{}};
  const auto core = std::make_unique<Core>(board);
  for (std::size_t i = 0; i < kLoop.size(); ++i) {
    core->set_byte(static_cast<std::uint16_t>(0xF000 + i), kLoop[i]);
  }
  core->set_byte(0xFFFE, 0xF0);
  core->reset();
  board.connect(*core);
  const auto limits = std::make_unique<RunLimits>();
  Unwatched nobody;
  std::uint64_t instructions = 0;
  for (auto _ : state) {
    limits->max_steps = static_cast<std::uint64_t>(state.range(0));
    instructions += run_on(board, *core, *limits, nobody).instructions;
  }
  benchmark::DoNotOptimize(core->states());
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainBoardLoop)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
