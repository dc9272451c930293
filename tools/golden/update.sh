#!/usr/bin/env bash
# Rewrites the golden panel outputs of tests/golden/*/expected with the built binary.
# Run it only when a change of output bytes is meant, and say why in the commit.
#   bash tools/golden/update.sh [path/to/kestrow]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(realpath "${1:-$root/build/kestrow}")
for case_dir in "$root"/tests/golden/*/; do
  board=$(sed -n 1p "$case_dir/case")
  read -r -a args <<<"$(sed -n 2p "$case_dir/case")"
  scratch=$(mktemp -d)
  cp "$root/$board"/* "$scratch"/
  (cd "$scratch" && "$bin" "${args[@]}" >/dev/null)
  rm -rf "$case_dir/expected"
  mkdir -p "$case_dir/expected"
  cp "$scratch"/panel_* "$case_dir/expected/"
  rm -rf "$scratch"
  echo "$(basename "$case_dir"): $(ls "$case_dir/expected" | wc -l) files"
done
