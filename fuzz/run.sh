#!/usr/bin/env bash
# Builds the fuzz target with clang and runs it for SECONDS (default 60) on a seed corpus
# made from the golden cases and the bundled example.
#   fuzz/run.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-fuzz}
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKORA_BUILD_FUZZER=ON \
  -DKORA_BUILD_TESTS=OFF -DKORA_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kora_fuzz -j "$(nproc)"

corpus=$build/corpus
mkdir -p "$corpus"
# A seed is an empty option line followed by a source; a COPY file follows "#COPY".
n=0
for source in "$root"/tests/golden/cases/*/*.asm "$root"/examples/*.asm; do
  [[ -f "$source" ]] || continue
  n=$((n + 1))
  { printf '\n'; cat "$source"; } > "$corpus/seed-$n"
done
cp "$root"/fuzz/seeds/* "$corpus"/ 2>/dev/null || true

"$build/fuzz/kora_fuzz" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
  -max_len=65536 -dict="$root/fuzz/kora.dict" -print_final_stats=1 "$corpus"
