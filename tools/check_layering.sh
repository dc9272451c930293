#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own: the folder order is the dependency
# order, so a change low in the house never needs what is built on top of it.
#   geometry -> json, xml -> layers -> archive, panel -> font, gerber, excellon, placement -> preview, jobfile -> driver
# Tests may include anything their own folder may, and the shared test helpers of tests/support ("support/");
# fuzz targets, benchmarks and tools are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A rank=([geometry]=0 [json]=1 [xml]=1 [layers]=2 [archive]=3 [panel]=3 [font]=4 [gerber]=4 [excellon]=4
                 [placement]=4 [preview]=5 [jobfile]=5 [driver]=6)
status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  own=${rank[$folder]:-}
  if [ -z "$own" ]; then
    echo "check_layering: folder src/$folder has no place in the order; add it to tools/check_layering.sh"
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' <<<"$text")
    [ -n "$target" ] || continue
    [ "$target" = support ] && [[ "$file" == *_test.cpp ]] && continue
    theirs=${rank[$target]:-}
    if [ -z "$theirs" ] || [ "$theirs" -gt "$own" ]; then
      echo "$file:$line: includes $target/ from below it: $text"
      status=1
    fi
  done < <(grep -n '^#include "' "$dir"*.h "$dir"*.cpp 2>/dev/null || true)
done
[ "$status" = 0 ] && echo "check_layering: every include runs downward"
exit "$status"
