#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format (generated sources excepted).
# --check lists the files that differ and fails instead of rewriting them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' | grep -v -E '(^|/)head_data\.cpp$')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
