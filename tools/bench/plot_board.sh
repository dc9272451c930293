#!/usr/bin/env bash
# Plots a real 4-layer board (KiCad's "video" demo) into Gerber X2 + Excellon + job file for the panel
# benchmark, then runs the benchmark on it:
#
#   tools/bench/plot_board.sh [output folder] [build folder]
#
# Needs Debian's KiCad and its demos (apt-get install -y kicad kicad-demos). The plotted board (14 files,
# about 5 MiB) is not kept in the repository.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-/tmp/kestrow_video}
build=${2:-$here/../../build}
board=/usr/share/kicad/demos/video/video.kicad_pcb
if [ ! -f "$board" ]; then
  echo "missing $board: apt-get install -y kicad kicad-demos" >&2
  exit 1
fi
rm -rf "$out"
# KiCad's python module is built for the system's python.
/usr/bin/python3 "$here/plot_board.py" "$board" "$out"
if [ -x "$build/bench/panel_bench" ]; then
  "$build/bench/panel_bench" --board "$out" --grid 4:4 --runs 7
fi
