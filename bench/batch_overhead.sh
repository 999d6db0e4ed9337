#!/usr/bin/env bash
# batch_overhead.sh [--runs N] [--secs S] [--modes LIST] [--presenters "headless x11"]
#                   [--rss SETTING] [--build DIR] [--no-build] [--out DIR]
# What Kelvara adds to a batch: runs `Kelvara AUTO NOVESA RUNSECS S` N times
# over the mode list (W32_MODES, all of it in the standard rows, so every
# mode is one setting of the batch) in a temp folder with a temp config
# folder, and prints per setting change the time from one Tarnel's end to
# the next one's first test, split into Kelvara's switch, the process start
# and Tarnel's start-up. Then the peak resident memory of Kelvara, Tarnel
# and Marlop started at SETTING, beside the framebuffer's size.
#   --runs        batches per presenter (default 2)
#   --secs        RUNSECS (default 1; the figures do not depend on it)
#   --modes       default 640x480x16@60,800x600x16@60,1024x768x16@60,
#                 640x480x32@60,800x600x32@60,1024x768x32@60
#   --presenters  default "headless x11"; x11 runs on an Xvfb screen of
#                 2048 x 1536 x 24, so nothing is scaled
#   --rss         default 2048x1536x32
#   --build       a build folder with bin/Kelvara, bin/Tarnel, bin/Marlop
#                 (default build/linux; built first with the preset linux)
#   --no-build    use the programs in the build folder as they are
#   --out         keep the runs' folders there (default: a temp folder, removed)
# Needs python3 (the measuring half, batch_overhead.py) and GNU time.
set -uo pipefail
. "$(dirname "$(readlink -f "$0")")/../dev/lib/common.sh"
here=$(dirname "$(readlink -f "$0")")

runs=2 secs=1 presenters="headless x11" setting=2048x1536x32 build=$REPO/build/linux out='' make=1
modes=640x480x16@60,800x600x16@60,1024x768x16@60,640x480x32@60,800x600x32@60,1024x768x32@60
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift ;;
    --secs) secs=$2; shift ;;
    --modes) modes=$2; shift ;;
    --presenters) presenters=$2; shift ;;
    --rss) setting=$2; shift ;;
    --build) build=$(readlink -f "$2"); shift ;;
    --out) out=$2; shift ;;
    --no-build) make=0 ;;
    *) echo "batch_overhead.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ $runs =~ ^[1-9][0-9]?$ && $secs =~ ^[1-9][0-9]{0,2}$ ]] ||
  { echo "batch_overhead.sh: --runs 1..99, --secs 1..900" >&2; exit 2; }
[[ $setting =~ ^[1-9][0-9]{2,4}x[1-9][0-9]{2,4}x(8|16|24|32)$ ]] ||
  { echo "batch_overhead.sh: --rss WIDTHxHEIGHTxBITS, e.g. 2048x1536x32" >&2; exit 2; }
for p in $presenters; do
  [[ $p = headless || $p = x11 ]] || { echo "batch_overhead.sh: a presenter is headless or x11" >&2; exit 2; }
done

if [ $make = 1 ]; then
  say "build $build"
  build_preset linux "$build" Kelvara Tarnel Marlop >"${TMPDIR:-/tmp}/batch_overhead.build.log" 2>&1 ||
    { tail -20 "${TMPDIR:-/tmp}/batch_overhead.build.log" >&2; exit 1; }
fi
for p in Kelvara Tarnel Marlop; do
  [ -x "$build/bin/$p" ] || { echo "batch_overhead.sh: no $build/bin/$p" >&2; exit 1; }
done

if [ -z "$out" ]; then
  out=$(mktemp -d "${TMPDIR:-/tmp}/batch-overhead.XXXXXX")
  trap 'rm -rf "$out"' EXIT
fi
# Copies, so that the exec events seen in bin/ are only this batch's, and
# Kelvara finds Tarnel beside it.
mkdir -p "$out/bin"
for p in Kelvara Tarnel Marlop; do cp "$build/bin/$p" "$out/bin/$p"; done

for p in $presenters; do
  mkdir -p "$out/$p"
  if [ "$p" = x11 ]; then
    in_xvfb 2048 1536 24 sh -c 'python3 "$1" gaps "$2" "$3" x11 "$4" "$5" "$6" && python3 "$1" rss "$2" "$3" x11 "$7"' \
      _ "$here/batch_overhead.py" "$out/bin" "$out/$p" "$modes" "$runs" "$secs" "$setting" || exit 1
  else
    python3 "$here/batch_overhead.py" gaps "$out/bin" "$out/$p" headless "$modes" "$runs" "$secs" &&
      python3 "$here/batch_overhead.py" rss "$out/bin" "$out/$p" headless "$setting" || exit 1
  fi
done
