#!/usr/bin/env bash
# Fails when a file listed in tools/format/checked_files.txt differs from what clang-format makes of it
# with the repository's .clang-format. Only listed files are checked, so that work in progress elsewhere is
# not held up by formatting; a file joins the list once it conforms:
#   clang-format-14 -i src/x/y.cpp && echo src/x/y.cpp >> tools/format/checked_files.txt
# (or `bash tools/check_format.sh --list-conforming` to see every file that already conforms).
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check_format: clang-format is not installed (apt-get install clang-format-14)"
  exit 1
fi
if [ "${1:-}" = "--list-conforming" ]; then
  git ls-files '*.cpp' '*.h' | while read -r file; do
    "$format" --style=file "$file" | cmp -s - "$file" && echo "$file"
  done
  exit 0
fi
status=0
count=0
while read -r file; do
  [ -n "$file" ] || continue
  count=$((count + 1))
  if [ ! -f "$file" ]; then
    echo "check_format: $file is listed but does not exist; take it off tools/format/checked_files.txt"
    status=1
  elif ! "$format" --style=file "$file" | cmp -s - "$file"; then
    echo "check_format: $file is not formatted (clang-format -i $file)"
    status=1
  fi
done < tools/format/checked_files.txt
[ "$status" = 0 ] && echo "check_format: the $count listed files are formatted"
exit "$status"
