#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format. Generated sources are left alone, and so
# is the web shell, whose EM_JS blocks hold JavaScript that a C++ formatter would break.
# --check lists the files that differ and fails instead of rewriting them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' | grep -v -E '(^|/)head_data\.cpp$|^platform/web/')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
