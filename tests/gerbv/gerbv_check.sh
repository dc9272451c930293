#!/usr/bin/env bash
# Panelizes the example board in a scratch directory with a few option sets and has gerbv read every
# panel file. A panel file passes when gerbv makes no complaint about it that it does not also make about
# the input file it was made from (the inputs carry X2 attributes that gerbv does not know, for example).
#
#   gerbv_check.sh <kestrow binary> <example board directory>
set -u
export LC_ALL=C  # sort and comm must agree on the order
binary=$(realpath "$1")
board=$(realpath "$2")

if ! command -v gerbv >/dev/null 2>&1; then
  echo "gerbv is not installed: skipping the gerbv check"
  exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# gerbv's complaints about one file, one kind per line: without process id, time, line number and path.
complaints() {
  gerbv -x rs274x -o /dev/null "$1" 2>&1 >/dev/null |
    grep -v '^[[:space:]]*$' |
    sed -E 's/^\*\* \(process:[0-9]+\): //; s/^([A-Z]+ \*\*: )[0-9:.]+: /\1/; s/ at line [0-9]+//g; s/ in file "[^"]*"//g' |
    sort -u
}

# run_case <name> <files|job|no_npth> <options...>: the board given file by file, through its job file, or
# file by file without its non-plated drill file.
run_case() {
  local name=$1
  local given=$2
  shift 2
  local dir=$scratch/$name
  mkdir -p "$dir"
  cp "$board"/* "$dir"/
  local inputs=(board.gm1 board.gtl board.gbl board.gts board.gbs board.gtp board.gto board-PTH.drl board-NPTH.drl)
  local arguments=("${inputs[@]}")
  [ "$given" = job ] && arguments=(board.gbrjob)
  if [ "$given" = no_npth ]; then
    # The panel writes a non-plated drill file of its own, held to the example's as its input.
    rm "$dir/board-NPTH.drl"
    arguments=("${inputs[@]:0:8}")
    cp "$board/board-NPTH.drl" "$dir/reference-NPTH.drl"
  fi
  if ! (cd "$dir" && "$binary" "$@" "${arguments[@]}" >run.out 2>run.err); then
    echo "FAIL [$name]: kestrow $* failed:"
    cat "$dir/run.err"
    failures=$((failures + 1))
    return
  fi
  for input in "${inputs[@]}"; do
    local output=$dir/panel_$input
    # The added non-plated file is named apart from the board's own: panel_<board>-panel-NPTH.drl.
    [ "$given" = no_npth ] && [ "$input" = board-NPTH.drl ] && output=$dir/panel_board-panel-NPTH.drl
    if [ ! -s "$output" ]; then
      echo "FAIL [$name]: no panel file for $input"
      failures=$((failures + 1))
      continue
    fi
    local original=$dir/$input
    [ "$given" = no_npth ] && [ "$input" = board-NPTH.drl ] && original=$dir/reference-NPTH.drl
    local extra
    extra=$(comm -13 <(complaints "$original") <(complaints "$output"))
    if [ -n "$extra" ]; then
      echo "FAIL [$name]: gerbv complains about panel_$input:"
      echo "$extra"
      failures=$((failures + 1))
    fi
  done
  # A V-cut panel has one more output: the cut lines alone, which gerbv must read without any complaint
  # but the one about the X2 attributes it does not know.
  if [[ " $* " == *" -vcut "* ]]; then
    if [ ! -s "$dir/panel_board-Vcut.gbr" ]; then
      echo "FAIL [$name]: no V-cut file"
      failures=$((failures + 1))
    elif complaints "$dir/panel_board-Vcut.gbr" | grep -qv 'Unknown RS-274X extension found %TF%'; then
      echo "FAIL [$name]: gerbv complains about panel_board-Vcut.gbr:"
      complaints "$dir/panel_board-Vcut.gbr" | grep -v 'Unknown RS-274X extension found %TF%'
      failures=$((failures + 1))
    fi
  fi
  if [ "$given" = job ] && [ ! -s "$dir/panel_board.gbrjob" ]; then
    echo "FAIL [$name]: no panel job file"
    failures=$((failures + 1))
  fi
  echo "checked [$name]: kestrow $* ${arguments[*]}"
}

run_case rails_label_ec files -grid 3:2 -label bottom:EXAMPLE_PANEL -fix eC:top
run_case no_rails_placeall files -grid 2:2 -rails 0 -fix placeAll:50
run_case side_rails_tabs files -grid 1:3 -rails 6:0 -tab x:10 -tab x:30 -tab y:15 -spacing 3
run_case job_file job -grid 4:3 -label top:JOB_PANEL
run_case vcut_both job -grid 3:2 -vcut xy -label bottom:VCUT
run_case vcut_columns files -grid 3:2 -vcut x -rails 0:5
run_case without_npth no_npth -grid 2:2 -fix eC

[ "$failures" -eq 0 ] || exit 1
echo "gerbv reads every panel file"
