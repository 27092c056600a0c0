#!/usr/bin/env bash
# Runs every test: unit and integration tests in the release build and in the sanitizer build,
# then the browser tests against the web build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
export NODE_PATH=/usr/share/nodejs

echo "== native-release: build and test"
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j"$jobs"
ctest --preset native-release -j"$jobs"

echo "== native-asan: build and test"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan -j"$jobs"
ctest --preset native-asan -j"$jobs"

if [ -d tests/e2e ] && ls tests/e2e/*.test.mjs >/dev/null 2>&1; then
  echo "== web-release: build and browser tests"
  cmake --preset web-release >/dev/null
  cmake --build --preset web-release -j"$jobs"
  node --test --test-concurrency=1 tests/e2e/
fi
