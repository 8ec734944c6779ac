#!/usr/bin/env bash
# The README's test command and CI: installs the dependencies, then builds and
# runs, with warnings in our own code as errors:
#   fuzz     the bounded fuzz runs over the parsers of outside input
#   release  the optimised programs (no benchmarks: no stage runs them),
#            installed into a temporary prefix that must find its data
#   tsan     the tests of the lock-free code under ThreadSanitizer
#   test     every test under AddressSanitizer and UBSan (GUI tests on Xvfb
#            under the openbox window manager)
# and prints what each stage cost: wall time here, CPU time, and the wall time
# the CPU time means on a machine with two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
jobs=${JOBS:-$(nproc)}
export QVX_WERROR=ON

work=$(mktemp -d)
# The compiler cache (when installed) logs each compile of this run, so that
# the summary tells how many it served.
export CCACHE_STATSLOG="$work/ccache.log"
# The times so far, also when a stage failed, then one closing line over the
# tests of every tree.
finish() {
  summary
  cat "$work"/*.ctest 2>/dev/null | awk '
    /tests passed, [0-9]+ tests failed out of [0-9]+/ { failed += $(NF - 5); total += $NF }
    END { printf "tests: %d passed, %d failed\n", total - failed, failed }'
  if [ -s "$work/ccache.log" ]; then
    ccache --show-log-stats 2>/dev/null | awk '$1 == "Hits:" { printf "compiler cache: %d of %d compiles served\n", $2, $4 }'
  fi
  rm -rf "$work"
}
trap finish EXIT
stages=()
# Runs one stage (a command or a function of this script) and keeps its wall,
# user and system time, children included.
stage() {
  local name=$1 status=0
  shift
  echo "=== $name"
  /usr/bin/time -f "%e %U %S" -o "$work/$name.time" bash -c '"$@"' stage "$@" || status=$?
  # A failed stage's time is in the summary too.
  stages+=("$name")
  return "$status"
}
run_tests() {
  set -euo pipefail
  local tree=$1
  shift
  ctest --test-dir "$tree" --output-on-failure -j "$jobs" "$@" | tee "$work/$(basename "$tree").ctest"
}

check_install() {
  set -euo pipefail
  local prefix="$work/prefix"
  cmake --install build/release --prefix "$prefix" >/dev/null
  for program in qvx_record qvx_filter qvx_split qvx_trigger qvx_format; do
    [ -x "$prefix/bin/$program" ] || { echo "not installed: bin/$program" >&2; return 1; }
  done
  # A program of the install finds the installed data, not the source tree's.
  cp build/release/bin/print_data_folder "$prefix/bin/"
  local found
  found=$("$prefix/bin/print_data_folder")
  [ "$found" = "$prefix/share/qvx" ] || { echo "installed data found at \"$found\"" >&2; return 1; }
  [ -f "$prefix/share/qvx/README.md" ] || { echo "share/qvx lacks its files" >&2; return 1; }
  # The installed chain runs: a short recording from the simulated analyzer.
  local rows
  rows=$(QVX_SIMULATOR=demo timeout --preserve-status -s INT 2 "$prefix/bin/qvx_record" -b 19200 -p 8E1 |
    "$prefix/bin/qvx_filter" -a | "$prefix/bin/qvx_format" | wc -l)
  [ "$rows" -gt 0 ] || { echo "the installed chain printed nothing" >&2; return 1; }
  echo "installed into $prefix: programs, data and a recording of $rows rows"
}

summary() {
  echo
  for name in "${stages[@]}"; do
    # time puts a line on a failed command's status before its figures.
    echo "$name $(tail -n 1 "$work/$name.time")"
  done | awk '
    BEGIN { printf "%-14s %9s %9s %14s\n", "stage", "wall s", "CPU s", "2-core wall s" }
    {
      cpu = $3 + $4
      # Two cores take at least half the CPU time, and never less than here.
      two = cpu / 2 > $2 ? cpu / 2 : $2
      printf "%-14s %9.0f %9.0f %14.0f\n", $1, $2, cpu, two
      wall += $2; total += cpu; twos += two
    }
    END { printf "%-14s %9.0f %9.0f %14.0f\n", "total", wall, total, twos }'
}

export -f run_tests check_install
export jobs work

stage fuzz-build bash scripts/build.sh fuzz
stage fuzz-run run_tests build/fuzz
stage release-build env QVX_BENCHMARKS=OFF bash scripts/build.sh release
stage install check_install
stage tsan-build bash scripts/build.sh tsan
stage tsan-run run_tests build/tsan -L tsan
stage test-build bash scripts/build.sh test
stage test-run run_tests build/test

