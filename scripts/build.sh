#!/usr/bin/env bash
# Configures and builds one of the build trees:
#   release  optimised programs and the benchmarks           -> build/release
#   test     clang, AddressSanitizer and UBSan, every test    -> build/test
#   fuzz     clang, libFuzzer targets of the headless code    -> build/fuzz
#   tsan     ThreadSanitizer, the tests of the lock-free code -> build/tsan
# JOBS sets the parallel jobs (default: every core); QVX_WERROR=ON makes
# warnings in our own code errors (CI does); QVX_BENCHMARKS=OFF leaves the
# release tree's benchmarks out (CI does: it does not run them).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
jobs=${JOBS:-$(nproc)}
# The compiler cache (when installed) sees paths relative to the source tree and
# ignores the build folder, so a second clone or worktree reuses what one built.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
common=(-DQVX_WERROR="${QVX_WERROR:-OFF}")
command -v ninja >/dev/null && common+=(-G Ninja)
target=()

case "$kind" in
  release)
    # Optimised compiles gain nothing from GCC's precompiled headers: every
    # compile reads the whole image of the toolkit's headers (170 MB) and
    # the optimiser, not the parse, takes the time.
    cmake -S . -B build/release "${common[@]}" -DCMAKE_BUILD_TYPE=Release -DQVX_TESTS=OFF -DQVX_PCH=OFF \
      -DQVX_BENCHMARKS="${QVX_BENCHMARKS:-ON}" >/dev/null ;;
  test)
    # -g1: line tables only, all that the sanitizers' reports need (file and
    # line of every frame); full debug information costs a quarter more to
    # compile and link. clang compiles this tree in well under half of GCC's
    # time; without precompiled headers its compiles hit the compiler cache
    # from any clone (clang's headers record the folder they were built in).
    CC=clang CXX=clang++ cmake -S . -B build/test "${common[@]}" -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DQVX_SANITIZE=ON -DQVX_BENCHMARKS=OFF -DQVX_PCH=OFF >/dev/null ;;
  fuzz)
    CC=clang CXX=clang++ cmake -S . -B build/fuzz "${common[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVX_FUZZ=ON >/dev/null
    target=(--target qvx_fuzzers) ;;
  tsan)
    cmake -S . -B build/tsan "${common[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
      -DQVX_TSAN=ON -DQVX_GUI=OFF -DQVX_BENCHMARKS=OFF >/dev/null
    target=(--target qvx_tsan_tests) ;;
  *) echo "usage: $0 release|test|fuzz|tsan" >&2; exit 2 ;;
esac
cmake --build "build/$kind" -j "$jobs" "${target[@]}"
