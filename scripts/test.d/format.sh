#!/usr/bin/env bash
# Every C++ file of the tree looks as .clang-format says (Debian's clang-format 14).
set -uo pipefail
cd "$(dirname "$0")/../.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v -E '^tests/(data|fuzz/corpus)/')
if report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "format: ${#files[@]} files as .clang-format says"
  exit 0
fi
grep -E '(warning|error):' <<<"$report" | head -n 40
echo "format: run clang-format -i on the files above"
exit 1
