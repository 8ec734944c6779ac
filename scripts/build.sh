#!/usr/bin/env bash
# Configures and builds one of the three build trees:
#   release  optimised programs (the main job)           -> build/release
#   test     sanitizers on, tests                          -> build/test
#   fuzz     clang, libFuzzer targets of the headless code -> build/fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
jobs=${JOBS:-$(nproc)}
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)

case "$kind" in
  release)
    cmake -S . -B build/release "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DQVX_TESTS=OFF >/dev/null ;;
  test)
    cmake -S . -B build/test "${gen[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DQVX_SANITIZE=ON -DQVX_BENCHMARKS=OFF >/dev/null ;;
  fuzz)
    CC=clang CXX=clang++ cmake -S . -B build/fuzz "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVX_FUZZ=ON >/dev/null ;;
  *) echo "usage: $0 release|test|fuzz" >&2; exit 2 ;;
esac
cmake --build "build/$kind" -j "$jobs"
