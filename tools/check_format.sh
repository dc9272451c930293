#!/usr/bin/env bash
# Fails when a C++ file in the repository differs from what clang-format makes of it with the repository's
# .clang-format. Mend a file with `clang-format-14 -i <file>`, or the whole tree with `--fix`.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check_format: clang-format is not installed (apt-get install clang-format-14)"
  exit 1
fi
if [ "${1:-}" = "--fix" ]; then
  git ls-files '*.cpp' '*.h' | xargs "$format" -i --style=file
  exit 0
fi
status=0
count=0
while read -r file; do
  count=$((count + 1))
  if ! "$format" --style=file "$file" | cmp -s - "$file"; then
    echo "check_format: $file is not formatted (clang-format -i $file)"
    status=1
  fi
done < <(git ls-files '*.cpp' '*.h')
[ "$status" = 0 ] && echo "check_format: all $count C++ files are formatted"
exit "$status"
