#!/usr/bin/env bash
# Runs the bash completion of kestrow on a few typed prefixes and compares what it offers; then checks that
# `cmake --install` puts it where bash-completion looks.
#   completion_test.sh <completion script> [<build folder>]
set -u
script=$1
build=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch board.gtl board.gm1 panel.svg picture.png ./-odd.gtl
mkdir boards

# shellcheck source=/dev/null
source "$script" || exit 1
complete -p kestrow >/dev/null || { echo "FAIL: no completion registered for kestrow"; exit 1; }

failures=0
# expect <line as typed> <offers, sorted, one blank apart>
expect() {
  COMP_LINE=$1
  COMP_POINT=${#1}
  COMPREPLY=()
  _kestrow
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  got=${got% }
  if [[ $got != "$2" ]]; then
    echo "FAIL: '$1' offers '$got', expected '$2'"
    failures=$((failures + 1))
  fi
}

expect "kestrow -gr" "-grid"
expect "kestrow -ta" "-tab -tabclearance -tabradius -tabwidth"
expect "kestrow --ver" "--version"
expect "kestrow --preview" "--preview --preview-paste"
expect "kestrow -vcut " "x xy y"
expect "kestrow --vcut=x" "x xy"
expect "kestrow -tab " "x: y:"
expect "kestrow -rotate " "180 270 90"
expect "kestrow --rot" "--rotate"
expect "kestrow --tab=y" "y:"
expect "kestrow -label t" "top:"
expect "kestrow -fix e" "eC eC:bottom: eC:left: eC:right: eC:top:"
expect "kestrow -fix eC:" "bottom: left: right: top:"
expect "kestrow -layer board.gtl=top" "top topmask toppaste topsilk"
expect "kestrow -layer=board.gtl=n" "npth"
expect "kestrow -layer board.g" "board.gm1 board.gtl"
expect "kestrow -preview p" "panel.svg picture.png"
expect "kestrow -grid " ""
expect "kestrow -grid 3:2 b" "board.gm1 board.gtl boards/"
# Bash breaks words at "@" too, so only what follows it is replaced.
expect "kestrow @bo" "board.gm1 board.gtl boards/"
expect "kestrow board.gtl -- -" "-odd.gtl"
expect "kestrow -des" "-design -designator"
expect "kestrow --panel" "--panel-file"
expect "kestrow -panel-file p" "panel.svg picture.png"
expect "kestrow -design b" "board.gm1 board.gtl boards/"

if [[ -n $build ]]; then
  if ! cmake --install "$build" --prefix "$scratch/prefix" >/dev/null; then
    echo "FAIL: cmake --install"
    failures=$((failures + 1))
  elif ! cmp -s "$script" "$(find "$scratch/prefix" -path '*bash-completion/completions/kestrow')"; then
    echo "FAIL: cmake --install put no bash-completion/completions/kestrow under the prefix"
    failures=$((failures + 1))
  fi
fi

[[ $failures == 0 ]] && echo "completion: every prefix offers what it should"
exit $((failures > 0))
