#!/usr/bin/env bash
# Builds the simulator and runs it: serves the web app on http://127.0.0.1:8080 when the web build
# exists, otherwise plays a short demonstration through the headless driver.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
export NODE_PATH=/usr/share/nodejs
if [ -f platform/web/CMakeLists.txt ]; then
  cmake --preset web-release >/dev/null
  cmake --build --preset web-release -j"$jobs"
  exec python3 scripts/serve.py --port "${PORT:-8080}"
fi
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j"$jobs"
exec scripts/demo.sh
