#!/usr/bin/env bash
# Plots three real two-layer boards (KiCad's demos pic_programmer, interf_u and complex_hierarchy) into
# Gerber X2 + Excellon + job file, one folder each, and runs the benchmark of several designs in one panel
# on them:
#
#   tools/bench/plot_designs.sh [output folder] [build folder] [copies of each] [-- more panel_bench options]
#
# Needs Debian's KiCad and its demos (apt-get install -y kicad kicad-demos). The plotted boards (about
# 0.5 MiB each) are not kept in the repository. Every design must have the same number of copper layers,
# so the three are two-layer boards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-/tmp/kestrow_designs}
build=${2:-$here/../../build}
copies=${3:-4}
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = "--" ] && shift
demos=/usr/share/kicad/demos
boards=(pic_programmer/pic_programmer interf_u/interf_u complex_hierarchy/complex_hierarchy)
for board in "${boards[@]}"; do
  if [ ! -f "$demos/$board.kicad_pcb" ]; then
    echo "missing $demos/$board.kicad_pcb: apt-get install -y kicad kicad-demos" >&2
    exit 1
  fi
done
rm -rf "$out"
designs=()
for board in "${boards[@]}"; do
  name=$(basename "$board")
  # KiCad's python module is built for the system's python.
  /usr/bin/python3 "$here/plot_board.py" "$demos/$board.kicad_pcb" "$out/$name" >/dev/null
  designs+=(--design "$out/$name:$copies")
done
echo "plotted into $out: ${boards[*]##*/}"
if [ -x "$build/bench/panel_bench" ]; then
  "$build/bench/panel_bench" "${designs[@]}" --runs 7 "$@"
fi
