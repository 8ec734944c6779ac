#!/usr/bin/env bash
# Installs the dependencies, builds the fuzz targets and the sanitizer build,
# and runs the whole test suite (bounded fuzz runs first, then every test).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}

bash scripts/build.sh fuzz
ctest --test-dir build/fuzz --output-on-failure -j "$jobs"

bash scripts/build.sh test
ctest --test-dir build/test --output-on-failure -j "$jobs"
