#!/usr/bin/env bash
# Builds a fuzz target with clang and runs it for SECONDS (default 60) on a seed corpus:
# without a target name the assembler's, on seeds made from the golden cases and the bundled
# example; with "readers" that of the object readers (kora-dump and kora-link), on seeds made
# from the golden cases' object files and the object tools' fixtures; with "lsp" that of the
# language server, on the message streams in fuzz/lsp_seeds. Further arguments go
# to libFuzzer (for example -jobs=4 -workers=4). Exits non-zero when an input crashes, trips
# a sanitizer, breaks an invariant, runs over a second or uses too much memory; the input is
# left in BUILD_DIR as crash-*, timeout-*, oom-* or leak-*.
#   fuzz/run.sh [readers|lsp] [SECONDS] [BUILD_DIR] [LIBFUZZER_ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=assembler
if [[ ${1:-} == readers || ${1:-} == lsp ]]; then
  target=$1
  shift
fi
seconds=${1:-60}
build=${2:-$root/build-fuzz}
shift $(($# < 2 ? $# : 2))
mkdir -p "$build"
build=$(cd "$build" && pwd)  # the fuzzer runs inside it
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKORA_BUILD_FUZZER=ON \
  -DKORA_BUILD_TESTS=OFF -DKORA_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The seeds go to their own directory; new inputs are added to the corpus, which is kept
# from run to run.
seeds=$build/seeds-$target
corpus=$build/corpus-$target
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus"
n=0
if [[ $target == assembler ]]; then
  cmake --build "$build" --target kora_fuzz -j "$(nproc)"
  fuzzer=$build/fuzz/kora_fuzz
  dictionary=$root/fuzz/kora.dict
  # A seed is an empty option line followed by a source; a COPY file follows "#COPY".
  for source in "$root"/tests/golden/cases/*/*.asm "$root"/examples/*.asm; do
    [[ -f "$source" ]] || continue
    n=$((n + 1))
    { printf '\n'; cat "$source"; } > "$seeds/seed-$n"
  done
  cp "$root"/fuzz/seeds/* "$seeds"/
elif [[ $target == lsp ]]; then
  cmake --build "$build" --target kora_lsp_fuzz -j "$(nproc)"
  fuzzer=$build/fuzz/kora_lsp_fuzz
  dictionary=$root/fuzz/lsp.dict
  cp "$root"/fuzz/lsp_seeds/* "$seeds"/
else
  cmake --build "$build" --target kora_readers_fuzz kora -j "$(nproc)"
  fuzzer=$build/fuzz/kora_readers_fuzz
  dictionary=$root/fuzz/readers.dict
  objects=$build/seed-objects
  rm -rf "$objects"
  mkdir -p "$objects"
  for source in "$root"/tests/dump/fixtures/*.asm "$root"/tests/dump/fixtures/*.dis; do
    name=$(basename "$source")
    cp "$source" "$objects/${name%.*}-${name##*.}.asm"
  done
  (cd "$objects" && SOURCE_DATE_EPOCH=857570829 "$build/kora" -l ./*.asm >/dev/null 2>&1)
  files=("$root"/tests/golden/cases/*/expected*.mpo "$root"/tests/golden/example/*.mpo
    "$objects"/*.mpo)
  # A seed is an option byte (bit 0: mend the checksums) and the files, "#NEXT" between
  # them: each file alone, and each with the one after it and the fixture's module.
  for ((i = 0; i < ${#files[@]}; i++)); do
    next=${files[$(((i + 1) % ${#files[@]}))]}
    n=$((n + 1))
    { printf '\001'; cat "${files[$i]}"; } > "$seeds/seed-$n"
    n=$((n + 1))
    { printf '\031'; cat "${files[$i]}"; printf '\n#NEXT\n'; cat "$next";
      printf '\n#NEXT\n'; cat "$objects/module-asm.mpo"; } > "$seeds/seed-$n"
  done
fi

# Inputs of at most 4096 bytes keep every execution short; that is still room enough for
# nesting deeper than the evaluator allows, for lines longer than a listing line, and for
# three object files, the bundled example's among them.
cd "$build"
"$fuzzer" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len=4096 \
  -dict="$dictionary" -artifact_prefix="$build/" -print_final_stats=1 "$@" "$corpus" "$seeds"
