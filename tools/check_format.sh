#!/usr/bin/env bash
# The hand-written C++ against .clang-format: lists every file that differs and fails if any does.
# With --fix it formats them in place instead. drv/ is the generator's and is left as it writes it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' | grep -v '^drv/')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
fi
