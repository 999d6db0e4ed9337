#!/usr/bin/env bash
# gdi_compare.sh [--bits N] [--prefix NAME] [--out DIR] [--quiet] [--map-rows N]
# Draws gdiprobe's catalogue of primitive cases with our layer (headless) and
# with the Windows x64 build under Wine in Xvfb, at the same depth, then prints
# per case how many pixels differ and a small map of the first mismatches.
#   --bits    8, 16, 24 or 32 (default 32; Wine's screen takes the Xvfb depth)
#   --prefix  only the cases whose name starts with it (rect_, ellipse_, line_,
#             pixel_, blt_, palette_, text_, or a full name)
#   --out     where both catalogues are kept (default: a fresh temp folder)
#   --keep-ref  with --out: reuse the reference already there (no Wine run)
# Builds into $GDIPROBE_BUILD (default build/gdiprobe) with $JOBS jobs (default 6).
set -euo pipefail
. "$(dirname "$0")/../dev/lib/common.sh"

bits=32 prefix='' out='' keep=0 diffargs=()
while [ $# -gt 0 ]; do
  case $1 in
    --bits) bits=$2; shift ;;
    --prefix) prefix=$2; shift ;;
    --out) out=$2; shift ;;
    --quiet) diffargs+=(--quiet) ;;
    --keep-ref) keep=1 ;;
    --map-rows) diffargs+=(--map-rows "$2"); shift ;;
    *) echo "gdi_compare.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
case $bits in 8|16|24|32) ;; *) echo "gdi_compare.sh: --bits is 8, 16, 24 or 32" >&2; exit 2 ;; esac

export JOBS=${JOBS:-6}
build=$(realpath -m "${GDIPROBE_BUILD:-$REPO/build/gdiprobe}")  # in-wine runs in the output folder
say "building gdiprobe (Linux and Windows x64) in $build"
build_preset linux "$build/linux" gdiprobe probediff >/dev/null
build_preset mingw-x64 "$build/mingw-x64" gdiprobe >/dev/null

[ -n "$out" ] || out=$(mktemp -d "${TMPDIR:-/tmp}/gdi_compare.XXXXXX")
[ $keep = 1 ] && ! grep -qs "bits=$bits" "$out/ref/blt_copy.ppm" && keep=0
rm -rf "$out/ours"
[ $keep = 1 ] || rm -rf "$out/ref"
mkdir -p "$out/ours" "$out/ref"

say "ours: headless at 1024x768x$bits"
W32_PRESENTER=headless W32_DISPLAY=1024x768x$bits \
  "$build/linux/tools/gdiprobe/gdiprobe" "$out/ours" ${prefix:+"$prefix"}

if [ $keep = 1 ]; then
  say "reference: kept from $out/ref"
else
  say "reference: Wine in Xvfb at depth $(xvfb_depth "$bits")"
  in_xvfb 1024 768 "$(xvfb_depth "$bits")" "$REPO/dev/lib/in-wine" "$out/ref" 120 \
    "$build/mingw-x64/tools/gdiprobe/gdiprobe.exe" . >/dev/null 2>&1 || true
fi

say "catalogues in $out (ours/ and ref/, one PPM per case)"
status=0
"$build/linux/tools/gdiprobe/probediff" "$out/ours" "$out/ref" "${diffargs[@]}" || status=$?
exit $((status > 1 ? status : 0))
