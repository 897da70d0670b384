#!/usr/bin/env bash
# Runs every benchmark: the core's Google Benchmark figures, then any service load script.
set -euo pipefail
BUILD="${1:-build}"
cd "$(dirname "$0")/.."
cmake --build "$BUILD" --target core_bench
"$BUILD"/bin/core_bench --benchmark_counters_tabular=true
for script in bench/*/*.sh; do
  [ -f "$script" ] || continue
  echo "== $script"
  bash "$script" "$BUILD"
done
