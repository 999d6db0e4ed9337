#!/usr/bin/env bash
# limits.sh [--runs N] [--secs S] [--modes "WxHxB ..."] [--presenter headless|x11] [--core C]
#           [--build DIR] [--out DIR]
# Alternates Tarnel (RUN RUNSECS S) with bench/tarnel_limits (the same pixels
# as plain stores, in three row layouts, the best counted) N rounds per
# setting, both pinned to one core, and prints per setting and test Tarnel's
# median, the limit's median, each with its spread (half the range over the
# rounds, in per cent of the median), and Tarnel / limit of the medians and
# of the bests (this machine's noise only ever slows a round down, so the best
# round of each is the steadier measure of what it can do), and the layer's
# own batch of each test against the limit's, timed in slices taking turns
# in one process (tarnel_limits with LIMITS_LAYER=1): the figure that a slow
# spell of the machine does not tilt.
#   --runs       rounds per setting (default 5)
#   --secs       RUNSECS of Tarnel; the limit times each layout S / 2 (default 1)
#   --modes      settings (default "1024x768x32 1024x768x16 640x480x8 1024x768x24")
#   --presenter  headless (default) or x11 (each setting on its own Xvfb)
#   --core       the core both run on (default 12), or a list (12,13) so that
#                the X11 presenter's scan-out thread has a core of its own
#   --build      a Linux build folder with Tarnel and tarnel_limits (default
#                build/linux, built here first)
#   --out        where the logs are kept (default: a fresh temp folder)
set -uo pipefail
. "$(dirname "$(readlink -f "$0")")/../dev/lib/common.sh"
self=$(readlink -f "$0")

# The rounds of one setting (inside its X session for x11: the script calls itself).
if [ "${1:-}" = --inside ]; then
  mode=$2 out=$3 runs=$4 secs=$5 presenter=$6 core=$7 build=$8
  half=$(awk -v s="$secs" 'BEGIN { printf "%g", s / 2 }')
  for ((r = 1; r <= runs; ++r)); do
    dir=$out/$mode/tarnel/$r
    mkdir -p "$dir" "$out/$mode/limit"
    (cd "$dir" && XDG_CONFIG_HOME=$dir W32_PRESENTER=$presenter W32_DISPLAY=$mode@60 \
      timeout 600 taskset -c "$core" "$build/bin/Tarnel" RUN RUNSECS "$secs") >"$dir/output.txt" 2>&1
    grep -q 'running headless' "$dir/output.txt" &&
      echo "limits.sh: $mode round $r: Tarnel ran headless (see $dir/output.txt)" >&2
    (cd "$out/$mode/limit" && XDG_CONFIG_HOME=$out/$mode/limit W32_PRESENTER=$presenter W32_DISPLAY=$mode@60 \
      LIMITS_LAYER=1 timeout 600 taskset -c "$core" "$build/bench/tarnel_limits" "$half") \
      >"$out/$mode/limit/$r.txt" 2>"$out/$mode/limit/$r.err" ||
      echo "limits.sh: $mode round $r: the limit's pixels differ from the layer's (see $out/$mode/limit/$r.err)" >&2
    printf '.' >&2
  done
  exit 0
fi

runs=5 secs=1 modes="1024x768x32 1024x768x16 640x480x8 1024x768x24" presenter=headless core=12 out='' build=''
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift ;;
    --secs) secs=$2; shift ;;
    --modes) modes=$2; shift ;;
    --presenter) presenter=$2; shift ;;
    --core) core=$2; shift ;;
    --build) build=$2; shift ;;
    --out) out=$2; shift ;;
    *) echo "limits.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ $runs =~ ^[1-9][0-9]?$ && $secs =~ ^[1-9][0-9]{0,2}$ && $core =~ ^[0-9]{1,3}(,[0-9]{1,3})*$ ]] ||
  { echo "limits.sh: --runs 1..99, --secs 1..900, --core a core or a list such as 12,13" >&2; exit 2; }
[[ $presenter = headless || $presenter = x11 ]] || { echo "limits.sh: --presenter headless or x11" >&2; exit 2; }
for mode in $modes; do
  [[ $mode =~ ^[1-9][0-9]{2,3}x[1-9][0-9]{2,3}x(8|16|24|32)$ ]] ||
    { echo "limits.sh: a setting is WIDTHxHEIGHTxBITS, e.g. 1024x768x16" >&2; exit 2; }
done

if [ -z "$build" ]; then
  build=$REPO/build/linux
  export JOBS=${JOBS:-6}
  say "building Tarnel and tarnel_limits in $build"
  # Builds stay off the benchmark cores.
  [ -f "$build/CMakeCache.txt" ] || cmake --preset linux -S "$REPO" -B "$build" >/dev/null || exit 1
  taskset -c 0-11 cmake --build "$build" -j"$JOBS" --target Tarnel tarnel_limits >/dev/null || exit 1
fi
build=$(readlink -f "$build")
[ -n "$out" ] || out=$(mktemp -d "${TMPDIR:-/tmp}/limits.XXXXXX")

for mode in $modes; do
  say "$mode: $runs rounds of Tarnel RUNSECS $secs and the limit ($presenter, core $core)"
  if [ "$presenter" = x11 ]; then
    w=${mode%%x*} rest=${mode#*x}
    h=${rest%%x*} bits=${rest#*x}
    # The presenter shows on TrueColor screens only (an 8-bit setting through
    # the palette): on an 8-deep Xvfb, PseudoColor, Tarnel would run headless.
    xdepth=24
    [ "$bits" = 16 ] && xdepth=16
    in_xvfb "$w" "$h" "$xdepth" "$self" --inside "$mode" "$out" "$runs" "$secs" x11 "$core" "$build"
  else
    "$self" --inside "$mode" "$out" "$runs" "$secs" headless "$core" "$build"
  fi
  echo >&2
done

# Every figure as: mode kind run test value.
for mode in $modes; do
  for log in "$out/$mode"/tarnel/*/VideoLog.txt; do
    [ -f "$log" ] || continue
    run=$(basename "$(dirname "$log")")
    awk -v mode="$mode" -v run="$run" '
      { sub(/\r$/, "") }
      NF == 11 && $1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ && $3 ~ /^[0-9]+$/ && $1 "x" $2 "x" $3 == mode {
        for (i = 4; i <= 11; ++i) print mode, "tarnel", run, i - 3, $i
      }' "$log"
  done
  for fig in "$out/$mode"/limit/*.txt; do
    [ -f "$fig" ] || continue
    run=$(basename "$fig" .txt)
    awk -v mode="$mode" -v run="$run" 'NF == 11 && $1 "x" $2 "x" $3 == mode {
        for (i = 4; i <= 11; ++i) print mode, "limit", run, i - 3, $i
      }' "$fig"
    # The layer's own batch against the limit's in alternating slices, in per cent.
    awk -v mode="$mode" -v run="$run" '
      BEGIN { split("BitBlt from memory|Ellipse|Fill rectangle|SetPixel|LineTo|BitBlt from screen|10000 lines|1000 ellipses", t, "|")
              for (i in t) test[t[i]] = i }
      /the layer .* % of the limit\)$/ {
        s = $0; sub(/.*\(/, "", s); sub(/ % of the limit\)$/, "", s)
        share = s; sub(/.*: /, "", share); name = s; sub(/: [0-9]+$/, "", name)
        if (name in test) print mode, "share", run, test[name], share
      }' "${fig%.txt}.err"
  done
done >"$out/figures.txt"

awk -v runs="$runs" -v secs="$secs" -v presenter="$presenter" -v modes="$modes" '
  BEGIN {
    split("BitBlt-memory Ellipse Fill-rect SetPixel LineTo BitBlt-screen 10000-lines 1000-ellipses", name, " ")
    split("tarnel limit share", kinds, " ")
  }
  { key = $1 SUBSEP $2 SUBSEP $4; n[key]++; v[key, n[key]] = $5 + 0 }
  function median(key,   i, j, t, a, m) {
    m = n[key]
    for (i = 1; i <= m; ++i) a[i] = v[key, i]
    for (i = 2; i <= m; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    lo[key] = a[1]; hi[key] = a[m]
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  function cell(key,   med, spread) {
    if (!(key in n)) return sprintf("%18s", "-")
    med = median(key)
    spread = med > 0 ? 50 * (hi[key] - lo[key]) / med : 0
    mid[key] = med
    return sprintf("%11.2f +-%3.0f%%", med, spread)
  }
  END {
    printf "%s, Tarnel RUNSECS %d, %d rounds; medians, +- half the range over the rounds;\n", presenter, secs, runs
    printf "ratio of the medians, and of the best rounds; alternated: the layer'"'"'s own batch against the\n"
    printf "limit'"'"'s in slices taking turns in one process, median per cent +- half the range (the steady one)\n"
    printf "(millions of pixels per second; 10000-lines and 1000-ellipses frames per second)\n"
    count = split(modes, order, " ")
    for (m = 1; m <= count; ++m) {
      mode = order[m]
      printf "\n%-14s %18s %18s %7s %6s %12s\n", mode, "Tarnel", "limit", "ratio", "best", "alternated"
      for (t = 1; t <= 8; ++t) {
        a = mode SUBSEP "tarnel" SUBSEP t; b = mode SUBSEP "limit" SUBSEP t
        line = sprintf("%-14s %s %s", name[t], cell(a), cell(b))
        ratio = (a in mid) && (b in mid) && mid[b] > 0 ? sprintf("%6.0f%%", 100 * mid[a] / mid[b]) : sprintf("%7s", "-")
        best = (a in mid) && (b in mid) && hi[b] > 0 ? sprintf("%5.0f%%", 100 * hi[a] / hi[b]) : sprintf("%6s", "-")
        c = mode SUBSEP "share" SUBSEP t
        alt = (c in n) ? sprintf("%5.0f%% +-%2.0f", median(c), (hi[c] - lo[c]) / 2) : sprintf("%11s", "-")
        print line " " ratio " " best " " alt
      }
    }
  }' "$out/figures.txt"
say "logs in $out"
