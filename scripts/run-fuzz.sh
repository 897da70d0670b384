#!/usr/bin/env bash
# Builds the project-file reader with clang, libFuzzer and sanitizers, and fuzzes it.
# Usage: scripts/run-fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
if ! command -v clang++ >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq clang libclang-rt-14-dev
fi
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $SAN" \
  -DCMAKE_EXE_LINKER_FLAGS="$SAN" \
  -DVECTRINE_FUZZ=ON -DVECTRINE_TESTS=OFF -DVECTRINE_BENCH=OFF \
  -DVECTRINE_SKIP="src/editor;src/cloud;src/ui;src/app;src/cli;server" >/dev/null
cmake --build build-fuzz --target vtn_reader_fuzz -j "$(nproc)"
mkdir -p build-fuzz/corpus
cp -n fuzz/corpus/* build-fuzz/corpus/ 2>/dev/null || true
# Grown corpus in build-fuzz/corpus; the seeds in fuzz/corpus stay small.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build-fuzz/bin/vtn_reader_fuzz -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 build-fuzz/corpus
