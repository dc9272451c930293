#!/usr/bin/env bash
# Runs kestrow under the faults a careful (or careless) user meets and prints one line per case: how the
# run ended, its first message, and whether the promise held: a panel written whole or not at all, no
# temporary file left, an older panel untouched after a failure.
#
#   bash tools/fault_cases.sh [path/to/kestrow]      (default: build/kestrow)
#
# Run by hand, not in CI: some cases need root (a small tmpfs for a full disk, a read-only mount, an
# immutable file) and are skipped without it; the signal cases send real signals at several moments of a
# large run as well as at moments named through the test hook KESTROW_TEST_FAULT.
set -u

here=$(cd "$(dirname "$0")/.." && pwd)
kestrow=$(realpath "${1:-$here/build/kestrow}")
[ -x "$kestrow" ] || { echo "no kestrow at $kestrow (build it first)" >&2; exit 2; }
work=$(mktemp -d)
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  chattr -i "$work"/*/panel_board.gtl 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A board folder: the example board, a large extra copper layer (so that the output pass takes a while)
# and an older panel whose two files a failed run must leave as they are.
big="$work/big.gbl"
{
  printf '%%TF.FileFunction,Copper,L2,Inr*%%\n%%FSLAX46Y46*%%\n%%MOMM*%%\n%%ADD10C,0.250000*%%\nD10*\n'
  awk 'BEGIN { for (i = 0; i < 150000; i++) printf "X%dY%dD03*\n", 1000000 + (i % 380) * 100000, 1000000 + int(i / 380) * 70000 }'
  printf 'M02*\n'
} >"$big"
make_board() {
  mkdir -p "$1"
  cp "$here"/examples/board/* "$1"/
  cp "$big" "$1"/
  printf 'an older panel\n' >"$1"/panel_board.gtl
  printf 'an older outline\n' >"$1"/panel_board.gm1
}
files=(board.gm1 board.gtl board.gbl board.gts board.gbs board.gto board.gtp board-PTH.drl board-NPTH.drl big.gbl)

printf '%-44s %-5s %-7s %-5s %-8s %-5s %s\n' case exit signal temps panel held "first message"
printf '%-44s %-5s %-7s %-5s %-8s %-5s %s\n' ---- ---- ------ ----- ----- ---- -------------
failures=0
# report NAME DIR STATUS [expect]: one line of the table. The promise holds when no temporary or kept
# file is left and either the whole new panel is in place (exit 0) or the older panel is untouched.
report() {
  local name=$1 dir=$2 status=$3
  local exit_code=$status signal=- temps panel held
  if [ "$status" -gt 128 ]; then signal=$(kill -l $((status - 128)) 2>/dev/null || echo "?"); exit_code=-; fi
  temps=$(find "$dir" -maxdepth 1 \( -name 'kestrow-*.tmp' -o -name 'kestrow-*.old' \) | wc -l)
  if [ "$(cat "$dir"/panel_board.gtl 2>/dev/null)" = "an older panel" ] &&
     [ "$(cat "$dir"/panel_board.gm1 2>/dev/null)" = "an older outline" ] && [ ! -e "$dir"/panel_big.gbl ]; then
    panel=older
  elif tail -c 8 "$dir"/panel_big.gbl 2>/dev/null | grep -q 'M02\*' && grep -q 'M02\*' "$dir"/panel_board.gtl; then
    panel=new
  else
    panel=MIXED
  fi
  held=yes
  if [ "$temps" -ne 0 ] || [ "$panel" = MIXED ] || { [ "$status" -eq 0 ] && [ "$panel" != new ]; } ||
     { [ "$status" -ne 0 ] && [ "$panel" != older ]; }; then
    held=NO
    failures=$((failures + 1))
  fi
  local first
  first=$(grep -m1 -E 'ERROR|WARNING' "$work/case$n.err" 2>/dev/null | cut -c1-110)
  printf '%-44s %-5s %-7s %-5s %-8s %-5s %s\n' "$name" "$exit_code" "$signal" "$temps" "$panel" "$held" "${first:--}"
}

# run NAME SETUP: a fresh board folder, the setup (shell code: limits, the test hook), then kestrow.
n=0
run() {
  local name=$1 setup=$2
  n=$((n + 1))
  local dir="$work/case$n"
  make_board "$dir"
  { (cd "$dir" && eval "$setup" && exec "$kestrow" -grid 6:6 "${files[@]}" >"$work/case$n.out" 2>"$work/case$n.err"); } 2>/dev/null
  report "$name" "$dir" $?
}

run "plain run" ":"
run "file size limit (ulimit -f 64)" "ulimit -f 64"
run "few file descriptors (ulimit -n 9)" "ulimit -n 9"
run "little memory (ulimit -v 40000)" "ulimit -v 40000"
run "memory runs out on a worker (hook)" "export KESTROW_TEST_FAULT=oom@close:4"
run "disk full as a file is closed (hook)" "export KESTROW_TEST_FAULT=ENOSPC@close:7"
run "rename 5 of the commit fails (hook)" "export KESTROW_TEST_FAULT=EIO@rename:5"
run "no second links, rename 9 fails (hook)" "export KESTROW_TEST_FAULT=EPERM@link:1,EPERM@link:2,EIO@rename:9"
for moment in create:1 create:6 close:2 close:9; do
  run "SIGTERM as a file is at $moment (hook)" "export KESTROW_TEST_FAULT=SIGTERM@$moment"
done
run "SIGINT during the renames (hook)" "export KESTROW_TEST_FAULT=SIGINT@rename:3"
run "SIGHUP during the renames (hook)" "export KESTROW_TEST_FAULT=SIGHUP@rename:10"

# Real signals at several moments of the large run.
for delay in 0.01 0.05 0.1 0.2 0.4; do
  for sig in INT TERM; do
    n=$((n + 1))
    dir="$work/case$n"
    make_board "$dir"
    (cd "$dir" && exec "$kestrow" -grid 6:6 "${files[@]}" >"$work/case$n.out" 2>"$work/case$n.err") &
    pid=$!
    sleep "$delay"
    kill -s "$sig" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    report "SIG$sig after ${delay}s" "$dir" $?
  done
done

# Pipes: the reader goes away early.
n=$((n + 1)); dir="$work/case$n"; make_board "$dir"
(cd "$dir" && "$kestrow" -grid 6:6 "${files[@]}" 2>&1 | head -1 >/dev/null; exit "${PIPESTATUS[0]}")
status=$?
report "stdout and stderr to | head -1" "$dir" "$status"
n=$((n + 1)); dir="$work/case$n"; make_board "$dir"
(cd "$dir" && "$kestrow" -grid 6:6 "${files[@]}" 2>"$work/case$n.err" | true; exit "${PIPESTATUS[0]}")
status=$?
report "stdout to | true" "$dir" "$status"

# SIGKILL leaves temporary files; the next run names and removes them.
n=$((n + 1)); dir="$work/case$n"; make_board "$dir"
(cd "$dir" && exec "$kestrow" -grid 6:6 "${files[@]}" >"$work/case$n.out" 2>"$work/case$n.err") &
pid=$!
while [ -z "$(find "$dir" -maxdepth 1 -name 'kestrow-*.tmp' -print -quit)" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
left=$(find "$dir" -maxdepth 1 -name 'kestrow-*.tmp' | wc -l)
(cd "$dir" && exec "$kestrow" -grid 6:6 "${files[@]}" >"$work/case$n.out" 2>"$work/case$n.err")
report "run after a SIGKILL that left $left files" "$dir" $?

if [ "$(id -u)" -eq 0 ]; then
  # A small tmpfs: the disk fills up part way through the output pass.
  n=$((n + 1)); dir="$work/case$n"; make_board "$dir"
  mkdir -p "$work/full"; cp -r "$dir"/. "$work/full"/
  if mount -t tmpfs -o size=48m tmpfs "$dir" 2>/dev/null; then
    mounts+=("$dir")
    cp -r "$work/full"/. "$dir"/
    (cd "$dir" && exec "$kestrow" -grid 6:6 "${files[@]}" >"$work/case$n.out" 2>"$work/case$n.err")
    report "disk full (tmpfs of 48 MiB)" "$dir" $?
    # The same folder read-only.
    n=$((n + 1))
    mount -o remount,ro "$dir" && (cd "$dir" && exec "$kestrow" -grid 6:6 "${files[@]}" >"$work/case$n.out" 2>"$work/case$n.err")
    report "read-only folder" "$dir" $?
  else
    printf '%-44s (no tmpfs: mount refused)\n' "disk full"
  fi
  # An older panel file that may not be replaced: the renames before it are undone.
  n=$((n + 1)); dir="$work/case$n"; make_board "$dir"
  if chattr +i "$dir"/panel_board.gtl 2>/dev/null; then
    (cd "$dir" && exec "$kestrow" -grid 6:6 "${files[@]}" >"$work/case$n.out" 2>"$work/case$n.err")
    status=$?
    chattr -i "$dir"/panel_board.gtl
    report "immutable older panel file" "$dir" "$status"
  else
    printf '%-44s (chattr +i not supported here)\n' "immutable older panel file"
  fi
else
  echo "(not root: the disk-full, read-only and immutable cases are skipped)"
fi

echo
if [ "$failures" -eq 0 ]; then echo "every case held"; else echo "$failures case(s) did NOT hold"; fi
[ "$failures" -eq 0 ]
