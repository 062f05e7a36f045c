#!/usr/bin/env bash
# Line and branch coverage of the program's sources reached by a fuzz
# corpus: tests/fuzz/coverage.sh [CORPUS]   (default build/fuzz/corpus)
set -euo pipefail
cd "$(dirname "$0")/../.."
corpus=${1:-build/fuzz/corpus}
dir=build/fuzz-coverage
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DBUILD_TESTING=OFF -DQARO_PROBIT=OFF -DQARO_FUZZ=ON \
  "-DCMAKE_CXX_FLAGS=$flags -fsanitize=fuzzer-no-link" \
  "-DCMAKE_EXE_LINKER_FLAGS=$flags" >/dev/null
cmake --build "$dir" --target qaro_fuzz -j4 >/dev/null
LLVM_PROFILE_FILE="$dir/fuzz.profraw" "$dir/tests/fuzz/qaro_fuzz" -runs=0 "$corpus" \
  >/dev/null 2>&1
llvm-profdata merge -sparse "$dir/fuzz.profraw" -o "$dir/fuzz.profdata"
llvm-cov report "$dir/tests/fuzz/qaro_fuzz" -instr-profile="$dir/fuzz.profdata" \
  src/qaro.cpp src/scan.cpp src/textout.cpp src/encoding.cpp src/estimate.cpp \
  src/normal.cpp src/normal_search.h
