#!/usr/bin/env bash
# side_by_side.sh [--runs N] [--secs S] [--modes "WxHxB ..."] [--out DIR]
# Runs our Tarnel (through the X11 presenter, and headless) and the Windows
# build of the same Tarnel under Wine, one after the other on the same Xvfb
# screen, N rounds per screen setting, and prints one table per setting:
# each test's median figure per side with its spread over the runs (half the
# range, in per cent of the median) and the ratio ours (X11) / Wine.
#   --runs   rounds per setting (default 5)
#   --secs   RUNSECS of each run (default 1)
#   --modes  settings (default "1024x768x16 1024x768x32 640x480x8"); Wine's
#            screen is a virtual desktop of that size on an Xvfb screen of that
#            depth, and a setting Wine does not give is shown as n/a
#   --out    where the logs are kept (default: a fresh temp folder)
# Builds into $SIDE_BUILD (default build/bench) with $JOBS jobs (default 6).
set -uo pipefail
. "$(dirname "$(readlink -f "$0")")/../dev/lib/common.sh"
self=$(readlink -f "$0")
build=${SIDE_BUILD:-$REPO/build/bench}

# The rounds of one setting, inside its X session (the script calls itself).
if [ "${1:-}" = --inside ]; then
  mode=$2 out=$3 runs=$4 secs=$5
  w=${mode%%x*} rest=${mode#*x}
  h=${rest%%x*}
  export WINE_DESKTOP=${w}x${h} WINE_KEEP_SERVER=1
  wine_env
  timeout 300 wineboot -i >/dev/null 2>&1
  for ((r = 1; r <= runs; ++r)); do
    for kind in x11 headless wine; do
      dir=$out/$mode/$kind/$r
      mkdir -p "$dir"
      case $kind in
        wine) WINE_NO_BOOT=1 "$REPO/dev/lib/in-wine" "$dir" 600 "$build/mingw-x64/bin/Tarnel.exe" RUN RUNSECS "$secs" ;;
        *) (cd "$dir" && W32_PRESENTER=$kind W32_DISPLAY=$mode@60 timeout 600 "$build/linux/bin/Tarnel" RUN RUNSECS "$secs") ;;
      esac >"$dir/output.txt" 2>&1
      printf '.' >&2
    done
  done
  wineserver -k >/dev/null 2>&1
  exit 0
fi

runs=5 secs=1 modes="1024x768x16 1024x768x32 640x480x8" out=''
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift ;;
    --secs) secs=$2; shift ;;
    --modes) modes=$2; shift ;;
    --out) out=$2; shift ;;
    *) echo "side_by_side.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ $runs =~ ^[1-9][0-9]?$ && $secs =~ ^[1-9][0-9]{0,2}$ ]] ||
  { echo "side_by_side.sh: --runs 1..99, --secs 1..900" >&2; exit 2; }
for mode in $modes; do
  [[ $mode =~ ^[1-9][0-9]{2,3}x[1-9][0-9]{2,3}x(8|16|24|32)$ ]] ||
    { echo "side_by_side.sh: a setting is WIDTHxHEIGHTxBITS, e.g. 1024x768x16" >&2; exit 2; }
done

export JOBS=${JOBS:-6}
say "building Tarnel (Linux and Windows x64) in $build"
build_preset linux "$build/linux" Tarnel >/dev/null || exit 1
build_preset mingw-x64 "$build/mingw-x64" Tarnel >/dev/null || exit 1
[ -n "$out" ] || out=$(mktemp -d "${TMPDIR:-/tmp}/side_by_side.XXXXXX")

for mode in $modes; do
  w=${mode%%x*} rest=${mode#*x}
  h=${rest%%x*} bits=${rest#*x}
  say "$mode: $runs rounds of RUNSECS $secs (ours X11, ours headless, Wine)"
  # The X screen is at least 1024 x 768 so the desktop and our window fit.
  xw=$((w > 1024 ? w : 1024)) xh=$((h > 768 ? h : 768))
  in_xvfb "$xw" "$xh" "$(xvfb_depth "$bits")" "$self" --inside "$mode" "$out" "$runs" "$secs"
  echo >&2
done

# Every result line as: mode kind run test value (the log's own setting is
# checked against the one asked for).
for log in "$out"/*/*/*/VideoLog.txt; do
  [ -f "$log" ] || continue
  rel=${log#"$out"/}
  IFS=/ read -r mode kind run _ <<<"$rel"
  awk -v mode="$mode" -v kind="$kind" -v run="$run" '
    { sub(/\r$/, "") }
    NF == 11 && $1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ && $3 ~ /^[0-9]+$/ {
      got = $1 "x" $2 "x" $3
      for (i = 4; i <= 11; ++i) print mode, kind, run, i - 3, (got == mode ? $i : "n/a")
    }' "$log"
done >"$out/figures.txt"

awk -v runs="$runs" -v secs="$secs" '
  BEGIN {
    split("BitBlt1 Ellipse Rectfill SetPixel DrawLine BitBlt2 Lines10K Ellips1K", name, " ")
    split("x11 headless wine", kinds, " ")
  }
  {
    key = $1 SUBSEP $2 SUBSEP $4
    if ($5 == "n/a") { na[key] = 1; next }
    n[key]++; v[key, n[key]] = $5 + 0
    if (!($1 in seen)) { seen[$1] = 1; order[++modes] = $1 }
  }
  function median(key,   i, j, t, a, m) {
    m = n[key]
    for (i = 1; i <= m; ++i) a[i] = v[key, i]
    for (i = 2; i <= m; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    lo[key] = a[1]; hi[key] = a[m]
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  function cell(key,   med, spread) {
    if (!(key in n)) return sprintf("%18s", key in na ? "n/a" : "-")
    med = median(key)
    spread = med > 0 ? 50 * (hi[key] - lo[key]) / med : 0
    mid[key] = med
    return sprintf("%11.2f +-%3.0f%%", med, spread)
  }
  END {
    printf "RUNSECS %d, %d rounds; figures are medians, +- half the range over the runs\n", secs, runs
    printf "(millions of pixels per second; Lines10K and Ellips1K frames per second)\n"
    for (m = 1; m <= modes; ++m) {
      mode = order[m]
      printf "\n%-11s%18s %18s %18s %8s\n", mode, "ours (X11)", "ours (headless)", "Wine", "X11/Wine"
      for (t = 1; t <= 8; ++t) {
        line = sprintf("%-10s", name[t])
        for (k = 1; k <= 3; ++k) line = line " " cell(mode SUBSEP kinds[k] SUBSEP t)
        a = mode SUBSEP "x11" SUBSEP t; b = mode SUBSEP "wine" SUBSEP t
        ratio = (a in mid) && (b in mid) && mid[b] > 0 ? sprintf("%8.2f", mid[a] / mid[b]) : sprintf("%8s", "-")
        print line " " ratio
      }
    }
  }' "$out/figures.txt"
say "logs in $out"
