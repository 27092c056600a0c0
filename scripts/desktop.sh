#!/usr/bin/env bash
# Builds the simulator and opens it in a desktop window (GLFW with OpenGL ES 3). Needs a display;
# extra arguments go to the program (for example --automation to read commands on stdin).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j"$(nproc)"
exec build/native-release/lorvane "$@"
