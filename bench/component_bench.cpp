// The steps every line goes through, one at a time, on an assembler set up by hand: the
// scanner with the evaluator, the symbol lookup, the instruction encoder and the object
// record writer.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "codegen/encoder.h"
#include "codegen/location_counter.h"
#include "driver/diagnostics.h"
#include "driver/file_state.h"
#include "driver/options.h"
#include "driver/pass.h"
#include "generated_sources.h"
#include "output/emitter.h"
#include "output/listing.h"
#include "output/object_writer.h"
#include "platform/memory_platform.h"
#include "source/line_numbers.h"
#include "source/pass_one_notes.h"
#include "source/scanner.h"
#include "symbols/expression.h"
#include "symbols/name_scanner.h"
#include "symbols/symbol_table.h"

namespace {

using kora::bench::label_name;

// Throws away what it is given, so that only the formatting of records is timed.
class DiscardingStream : public kora::OutputStream {
 protected:
  bool write_out(const char*, std::size_t) override { return true; }
};

// The parts of an assembly, wired as a run wires them, in pass 1 of a relocatable section,
// with labels L00000 up to count - 1 defined as addresses.
class Bench {
 public:
  explicit Bench(long labels = 0) {
    pass.begin_pass_one({});
    for (long k = 0; k < labels; ++k) {
      kora::SymbolNode* node = symbols.lookup_symbol(padded(label_name(k)).c_str()).node;
      node->value = static_cast<std::uint16_t>(k);
      node->flags = kora::ATTR_DEFINED;
    }
  }

  static std::string padded(const std::string& name) {
    std::string text = name;
    text.resize(8, ' ');
    return text;
  }

  // Lines carry readable padding behind them, as the line reader leaves them.
  void load_line(const std::string& text) {
    line_ = text + std::string(kora::kLinePadding, '\0');
    scan.source_line = std::string_view(line_.data(), text.size());
    scan.scan_ptr = 0;
    scan.next_char();
    diag.start_line();
  }

  std::string out;
  kora::StringOutputStream out_stream{out};
  kora::Options options;
  kora::Pass pass;
  kora::LocationCounter location;
  kora::FileState file;
  kora::LineNumbers lines;
  kora::Scanner scan;
  kora::Diagnostics diag{pass, scan};
  kora::SymbolTable symbols{diag};
  kora::NameScanner names{scan, symbols, diag, pass, location, lines};
  kora::PassOneNotes notes;
  kora::ExpressionEvaluator expr{scan, names, notes, diag, pass};
  kora::Listing listing{pass, options, location, scan, lines, file, out_stream};
  kora::ObjectWriter object{diag, file};
  kora::Emitter emitter{pass, location, object, listing, symbols, notes, file};
  kora::Encoder encoder{scan, expr, emitter, notes, location, pass, diag};

 private:
  std::string line_;
};

void BM_EvaluateOperand(benchmark::State& state) {
  Bench bench(16);
  const std::vector<std::string> operands = {"L00003", "18", ">1F", "L00002+4", "(L00007-L00001)*2",
                                             "?1011"};
  for (auto _ : state) {
    for (const std::string& operand : operands) {
      bench.load_line(operand);
      benchmark::DoNotOptimize(bench.expr.evaluate_operand());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(operands.size()));
}
BENCHMARK(BM_EvaluateOperand);

// Known names among `range` labels: the one just defined, its neighbours, and one far back.
void BM_SymbolLookup(benchmark::State& state) {
  const long labels = state.range(0);
  Bench bench(labels);
  std::vector<std::string> names;
  for (long k = 0; k < labels; k += labels / 64) {
    for (const long near : {k, k + 1, k / 2}) names.push_back(Bench::padded(label_name(near)));
  }
  for (auto _ : state) {
    for (const std::string& name : names) {
      benchmark::DoNotOptimize(bench.symbols.lookup_symbol(name.c_str()));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(names.size()));
}
BENCHMARK(BM_SymbolLookup)->Arg(1'000)->Arg(100'000);

void BM_EncodeInstruction(benchmark::State& state) {
  Bench bench(16);
  struct Statement {
    const char* mnemonic;
    std::string operands;
  };
  const std::vector<Statement> statements = {{"MOV   ", "%18,R4"}, {"MOV   ", "R18,A"},
                                             {"INC   ", "A"},      {"CALL  ", "@L00003"},
                                             {"JNZ   ", "L00002"}, {"NOP   ", ""}};
  for (auto _ : state) {
    for (const Statement& statement : statements) {
      const kora::Instruction instruction = *kora::lookup_mnemonic(statement.mnemonic);
      bench.load_line(statement.operands);
      bench.location.move_to(0);
      bench.encoder.encode_instruction(instruction);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(statements.size()));
}
BENCHMARK(BM_EncodeInstruction);

// Code bytes and words into object records, as pass 2 emits them.
void BM_RecordWriter(benchmark::State& state) {
  Bench bench;
  bench.pass.begin_pass_two({});
  DiscardingStream discarded;
  bench.object.open(discarded);
  constexpr int kBytes = 1000;
  for (auto _ : state) {
    for (int i = 0; i < kBytes; i += 4) {
      bench.emitter.emit_byte(static_cast<std::uint16_t>(i));
      bench.emitter.emit_byte(0x12);
      bench.emitter.emit_word(static_cast<std::uint16_t>(i * 3), kora::ATTR_DEFINED, 0);
      bench.listing.start_statement(kora::ListedAs::Code);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_RecordWriter);

}  // namespace
