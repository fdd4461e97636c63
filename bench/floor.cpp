// The cost floor of any two-pass assembler on the statement mix: read the source, split
// every line into label, mnemonic and operand fields, hash each label into an
// open-addressing table in pass 1, and in pass 2 look up every operand that starts with a
// letter or '@' (the jump targets), summing the hits so that nothing is optimised away.
// bench/compare.sh sets kora's times against this program's.
//
//   kora_floor SRC [PASSES]   PASSES 1: split and hash the labels only; 2 (the default):
//                             and look the operands up in a second pass over the source.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Labels of up to eight characters packed into one word: the key of a slot, 0 when free.
std::uint64_t pack(const char* name, std::size_t length) {
  std::uint64_t key = 0;
  std::memcpy(&key, name, length < 8 ? length : 8);
  return key;
}

// Open addressing with linear probing, a slot for every 16 source bytes (about 48 bytes a
// label on the mix, so a quarter full). The slots come zeroed from the allocator, so that
// pages the hash never touches are never faulted in. Like the source, the table lives
// until the process ends, which returns its memory more cheaply than unmapping it first.
class LabelTable {
 public:
  explicit LabelTable(std::size_t source_bytes) {
    while (size_ < source_bytes / 16) size_ <<= 1;
    keys_ = static_cast<std::uint64_t*>(std::calloc(size_, sizeof(std::uint64_t)));
    values_ = static_cast<std::uint32_t*>(std::calloc(size_, sizeof(std::uint32_t)));
  }
  bool ok() const { return keys_ != nullptr && values_ != nullptr; }

  void insert(std::uint64_t key, std::uint32_t value) {
    const std::size_t slot = probe(key);
    keys_[slot] = key;
    values_[slot] = value;
  }
  // The value of the key, or nothing when it is not in the table.
  const std::uint32_t* find(std::uint64_t key) const {
    const std::size_t slot = probe(key);
    return keys_[slot] == key ? &values_[slot] : nullptr;
  }

 private:
  std::size_t home(std::uint64_t key) const {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key) & (size_ - 1);
  }
  // The key's slot, or the free slot where it would go.
  std::size_t probe(std::uint64_t key) const {
    std::size_t slot = home(key);
    while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & (size_ - 1);
    return slot;
  }

  std::size_t size_ = 1;  // a power of two
  std::uint64_t* keys_ = nullptr;
  std::uint32_t* values_ = nullptr;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Totals {
  unsigned long lines = 0;
  unsigned long labels = 0;
  unsigned long fields = 0;
  unsigned long hits = 0;
};

// One pass over the source, which ends in a newline that the caller put behind its end.
void run_pass(int pass, const char* begin, const char* end, LabelTable& table, Totals& totals) {
  std::uint32_t address = 0;
  for (const char* p = begin; p < end;) {
    const auto* eol =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p) + 1));
    const char* q = p;
    const char* label = q;
    while (q < eol && !is_blank(*q)) ++q;
    const auto label_length = static_cast<std::size_t>(q - label);
    while (q < eol && is_blank(*q)) ++q;
    const char* mnemonic = q;
    while (q < eol && !is_blank(*q)) ++q;
    const auto mnemonic_length = static_cast<std::uint32_t>(q - mnemonic);
    while (q < eol && is_blank(*q)) ++q;
    const char* operands = q;
    totals.fields += (mnemonic_length != 0) + (operands != eol);
    if (pass == 1) {
      ++totals.lines;
      if (label_length != 0) {
        table.insert(pack(label, label_length), address);
        ++totals.labels;
      }
      address += mnemonic_length;
    } else if (operands != eol) {
      const char* name = operands;
      if (*name == '@') ++name;
      if (is_letter(*name)) {
        const char* name_end = name;
        while (name_end < eol && *name_end != ',' && *name_end != ' ') ++name_end;
        if (const std::uint32_t* value =
                table.find(pack(name, static_cast<std::size_t>(name_end - name)))) {
          totals.hits += (*value & 1) != 0 ? 2 : 1;
        }
      }
    }
    p = eol + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int passes = argc > 2 ? std::atoi(argv[2]) : 2;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(argv[1], "rb"), std::fclose);
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return 1;
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return 1;
  const auto bytes = static_cast<std::size_t>(size);
  auto* source = static_cast<char*>(std::malloc(bytes + 1));
  if (source == nullptr || std::fread(source, 1, bytes, file.get()) != bytes) return 1;
  source[bytes] = '\n';

  LabelTable table(bytes);
  if (!table.ok()) return 1;
  Totals totals;
  for (int pass = 1; pass <= passes; ++pass) {
    run_pass(pass, source, source + bytes, table, totals);
  }
  std::printf("%lu lines, %lu labels, %lu fields, %lu lookups hit\n", totals.lines, totals.labels,
              totals.fields, totals.hits);
  return 0;
}
