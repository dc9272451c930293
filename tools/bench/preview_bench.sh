#!/usr/bin/env bash
# Times how long the panel picture takes to draw: panelizes a real 4-layer board with -preview and has
# headless Chromium and rsvg-convert draw the picture. Run by hand, never in CI.
#
#   tools/bench/preview_bench.sh [board folder] [grid] [runs] [build folder]
#
# The board folder holds a plotted board and its job file (*.gbrjob). Without one, KiCad's 4-layer demo
# kit-dev-coldfire-xilinx_5213 is plotted into /tmp/kestrow_coldfire (needs apt-get install -y kicad
# kicad-demos). Grid 10:10 and 3 runs by default. Needs chromium-headless-shell (Debian's
# chromium-headless-shell) and rsvg-convert (librsvg2-bin); a missing one is skipped.
#
# Chromium's time is that of the whole program drawing a 1600 × 1000 window into a PNG, start-up included;
# the same run on a tiny SVG is reported as "start-up" so the picture's own share can be told.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
board=${1:-/tmp/kestrow_coldfire}
grid=${2:-10:10}
runs=${3:-3}
build=$(cd "${4:-$here/../../build}" && pwd)
if ! ls "$board"/*.gbrjob >/dev/null 2>&1; then
  demo=/usr/share/kicad/demos/kit-dev-coldfire-xilinx_5213/kit-dev-coldfire-xilinx_5213.kicad_pcb
  if [ ! -f "$demo" ]; then
    echo "no job file in $board and no $demo to plot: apt-get install -y kicad kicad-demos" >&2
    exit 1
  fi
  rm -rf "$board"
  /usr/bin/python3 "$here/plot_board.py" "$demo" "$board"
fi
job=$(ls "$board"/*.gbrjob | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$board"/* "$work"/
cd "$work"

seconds() { # the wall time of a command, in seconds
  local start end ms
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || echo "  (exit $? from $1)" >&2
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  printf '%d.%02d' $((ms / 1000)) $((ms % 1000 / 10))
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "board: $(basename "$job") ($(du -ch "$board"/* | tail -n 1 | cut -f1) in $(ls "$board" | wc -l) files)"
echo "kestrow -grid $grid -preview p.svg: $(seconds "$build/kestrow" -grid "$grid" -preview p.svg "$(basename "$job")") s"
echo "picture: $(stat -c %s p.svg) bytes"
echo '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="5" height="5"/></svg>' >tiny.svg
if command -v chromium-headless-shell >/dev/null; then
  chromium() {
    chromium-headless-shell --no-sandbox --disable-gpu --hide-scrollbars --window-size=1600,1000 \
      --screenshot="$work/$2" "file://$work/$1"
  }
  for i in $(seq "$runs"); do
    echo "chromium start-up (tiny svg): $(seconds chromium tiny.svg tiny.png) s"
    echo "chromium draws the picture:   $(seconds chromium p.svg chromium.png) s"
  done
fi
if command -v rsvg-convert >/dev/null; then
  for i in $(seq "$runs"); do
    echo "rsvg-convert -w 1600:          $(seconds rsvg-convert -w 1600 -o rsvg.png p.svg) s"
  done
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "${KEEP_PNG:-}" ]; then cp "$work"/chromium.png "$work"/rsvg.png "$KEEP_PNG"/ 2>/dev/null || true; fi
