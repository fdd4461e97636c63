#!/usr/bin/env bash
# Whole-process comparison of kora with 64tass (Debian package 64tass) and with the floor
# (bench/floor.cpp: only what any two-pass assembler must do on the mix) on the same
# statement mix, run alternately; prints medians and ratios, peak memory, the flat-cost
# ratios, and checks that kora's outputs of the 1M-line mix are unchanged.
#
#   bench/compare.sh [KORA_BINARY] [RUNS]
#
# Sources come from bench/mix.py (or $KORA_MIX); the floor program is build/bench/kora_floor
# (or $KORA_FLOOR); KORA_PIN=CPU runs every case on that processor (taskset). Needs python3,
# 64tass and GNU time.
set -euo pipefail
export LC_ALL=C  # a decimal point in the clock readings

fail() { echo "compare.sh: $*" >&2; exit 1; }

root=$(cd "$(dirname "$0")/.." && pwd)
kora=$(realpath "${1:-$root/build/kora}")
runs=${2:-5}
floor=$(realpath "${KORA_FLOOR:-$root/build/bench/kora_floor}")
mix=${KORA_MIX:-$root/bench/mix.py}

# Every tool and program is looked for before the first run: a missing one would otherwise
# fail inside a process substitution, where the script cannot see it.
missing=()
for tool in python3 64tass /usr/bin/time shuf awk ${KORA_PIN:+taskset}; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for program in "$kora" "$floor" "$mix"; do
  [[ -f "$program" ]] || missing+=("$program")
done
((${#missing[@]} == 0)) || fail "missing: ${missing[*]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 "$mix" kora 1000000 k1m.asm
python3 "$mix" kora 100000 k100k.asm
python3 "$mix" 64tass 1000000 p1m.asm
python3 "$mix" sorted 100000 sorted.asm
# The same labels in random order: shuffle the definitions, keep the uses.
{ head -n 1 sorted.asm; sed -n '2,100001p' sorted.asm | shuf --random-source=<(yes); sed -n '100002,$p' sorted.asm; } > random.asm

# One timed run: prints "seconds peak_kib". The wall clock is read by the shell, to the
# microsecond; GNU time reports only the peak memory.
measure() {
  local start=$EPOCHREALTIME
  ${KORA_PIN:+taskset -c "$KORA_PIN"} /usr/bin/time -f '%M' -o time.out "$@" >/dev/null 2>&1 ||
    return 1
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" -v m="$(cat time.out)" 'BEGIN { printf "%.4f %s\n", b - a, m }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A seconds memory
cases=(kora_list kora_nolist tass_list tass_nolist floor kora_100k kora_sorted kora_random)
for name in "${cases[@]}"; do : > "$name.times"; : > "$name.mem"; done
run_case() {
  local name=$1; shift
  local reading
  reading=$(measure "$@") || fail "$name: '$*' failed"
  read -r s m <<< "$reading"
  echo "$s" >> "$name.times"
  echo "$m" >> "$name.mem"
}
for ((i = 0; i < runs; i++)); do
  run_case kora_list "$kora" k1m.asm
  run_case tass_list 64tass -q -o p.bin -L p.lst p1m.asm
  run_case kora_nolist "$kora" -l k1m.asm
  run_case tass_nolist 64tass -q -o p.bin p1m.asm
  run_case floor "$floor" k1m.asm 2
  run_case kora_100k "$kora" k100k.asm
  run_case kora_sorted "$kora" -l -o sorted.asm
  run_case kora_random "$kora" -l -o random.asm
done
for name in "${cases[@]}"; do
  seconds[$name]=$(median < "$name.times")
  memory[$name]=$(median < "$name.mem")
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# The median of the ratios of the runs taken side by side, and their spread: pairs keep a
# ratio meaningful while the machine's speed drifts.
pair_ratio() {
  paste "$1.times" "$2.times" | awk '{ printf "%.4f\n", ($2 > 0 ? $1 / $2 : 0) }' | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.2f (pairs %.2f to %.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
printf '%-34s %10s %10s\n' "case (median of $runs)" seconds "peak MiB"
for name in "${cases[@]}"; do
  printf '%-34s %10.3f %10s\n' "$name" "${seconds[$name]}" "$(mib "${memory[$name]}")"
done
echo
# The floor does the same work with a listing or without: it writes none.
printf '%-34s %10s %10s %10s\n' "1M lines, seconds" kora 64tass floor
printf '%-34s %10.3f %10.3f %10.3f\n' "with listing" "${seconds[kora_list]}" "${seconds[tass_list]}" "${seconds[floor]}"
printf '%-34s %10.3f %10.3f %10.3f\n' "without listing" "${seconds[kora_nolist]}" "${seconds[tass_nolist]}" "${seconds[floor]}"
printf '%-34s %10s %10s %10s\n' "peak MiB" "$(mib "${memory[kora_list]}")" "$(mib "${memory[tass_list]}")" "$(mib "${memory[floor]}")"
echo
echo "kora/64tass, 1M lines with listing:    $(pair_ratio kora_list tass_list)  (target <= 0.50)"
echo "kora/64tass, 1M lines without listing: $(pair_ratio kora_nolist tass_nolist)  (target <= 0.50)"
echo "kora/floor, 1M lines with listing:     $(pair_ratio kora_list floor)  (target <= 1.60)"
echo "kora/floor, 1M lines without listing:  $(pair_ratio kora_nolist floor)  (target <= 1.20)"
echo "kora 1M / 100k lines:                  $(ratio "${seconds[kora_list]}" "${seconds[kora_100k]}")  (target <= 10.5)"
echo "kora 100k sorted / random labels:      $(ratio "${seconds[kora_sorted]}" "${seconds[kora_random]}")  (target <= 1.20)"
echo "kora peak memory, 1M lines:            $(mib "${memory[kora_list]}") MiB  (target <= 50)"

# The outputs of the 1M-line mix must not change with any speed work.
SOURCE_DATE_EPOCH=0 "$kora" -x k1m.asm >/dev/null 2>&1
actual=$(cat k1m.mpo k1m.lst | sha256sum | cut -d' ' -f1)
expected=$(cat "$root/bench/mix-1m.sha256")
if [[ "$actual" == "$expected" ]]; then
  echo "outputs of the 1M-line mix: unchanged ($actual)"
else
  echo "outputs of the 1M-line mix CHANGED: $actual, expected $expected"
  exit 1
fi
