#!/usr/bin/env bash
# Builds the fuzz target with clang and runs it for SECONDS (default 60) on a seed corpus
# made from the golden cases and the bundled example. Further arguments go to libFuzzer
# (for example -jobs=4 -workers=4). Exits non-zero when an input crashes, trips a
# sanitizer, breaks an invariant, runs over a second or uses too much memory; the input
# is left in BUILD_DIR as crash-*, timeout-*, oom-* or leak-*.
#   fuzz/run.sh [SECONDS] [BUILD_DIR] [LIBFUZZER_ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-fuzz}
shift $(($# < 2 ? $# : 2))
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKORA_BUILD_FUZZER=ON \
  -DKORA_BUILD_TESTS=OFF -DKORA_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kora_fuzz -j "$(nproc)"

# The seeds go to their own directory; new inputs are added to the corpus, which is kept
# from run to run.
seeds=$build/seeds
corpus=$build/corpus
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus"
# A seed is an empty option line followed by a source; a COPY file follows "#COPY".
n=0
for source in "$root"/tests/golden/cases/*/*.asm "$root"/examples/*.asm; do
  [[ -f "$source" ]] || continue
  n=$((n + 1))
  { printf '\n'; cat "$source"; } > "$seeds/seed-$n"
done
cp "$root"/fuzz/seeds/* "$seeds"/

# Inputs of at most 4096 bytes keep every execution short; that is still room enough for
# parentheses nested thousands deep and for lines longer than a listing line.
cd "$build"
"$build/fuzz/kora_fuzz" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
  -max_len=4096 -dict="$root/fuzz/kora.dict" -artifact_prefix="$build/" -print_final_stats=1 \
  "$@" "$corpus" "$seeds"
