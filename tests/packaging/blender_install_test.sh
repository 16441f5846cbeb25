#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Blender route from the installed package alone: `cmake --install`
# into a scratch root, Blender's Install add-on from the installed zip,
# File > Export > Vexmont with "Write a show", and the installed program
# playing that show; without the installed fixed parts the export writes
# nothing and says how to get them, from the menu and from the installed
# headless script (status 1). Also the Debian package holding the add-on.
# Usage: blender_install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"
blend="$usr/share/vexmont/blender"
for f in "$blend/vexmont_export.zip" "$blend/export.py" "$blend/vexmont_export/__init__.py" \
         "$blend/vexmont_export/blender_manifest.toml" "$usr/share/vexmont/show-parts/DATA/LOADER.JPG" \
         "$usr/share/vexmont/show-parts/msx/TUNE00.XM"; do
  [ -f "$f" ] || fail "not installed: ${f#$work/root}"
done
# The listing is read whole first: grep -q leaving early would break the
# lister's pipe, which pipefail reports as a failure.
listing=$(python3 -m zipfile -l "$blend/vexmont_export.zip")
grep -q "vexmont_export/__init__.py" <<<"$listing" || fail "the zip does not hold the add-on's folder"

# Blender with a user folder of its own, no source tree or build in reach,
# the installed data found as a desktop finds it.
export BLENDER_USER_SCRIPTS="$work/user/scripts" BLENDER_USER_CONFIG="$work/user/config" XDG_DATA_HOME="$work/home"
unset VEXMONT_DEMOGEN VEXMONT_SHOW_PARTS
route() {  # route SHOW_DIR DATA_DIRS
  XDG_DATA_DIRS="$2" blender -b --factory-startup --python-exit-code 1 --python "$here/blender_route.py" -- \
    "$blend/vexmont_export.zip" "$1" >"$work/blender.out" 2>&1 || { cat "$work/blender.out"; fail "Blender"; }
}
route "$work/show" "$usr/share"
grep -q "export: FINISHED" "$work/blender.out" || { cat "$work/blender.out"; fail "the export did not finish"; }
"$usr/bin/vexmont" -C "$work/show" --check >"$work/check.out" 2>&1 || { cat "$work/check.out"; fail "--check"; }
"$usr/bin/vexmont" -C "$work/show" --headless --fixed-step --mode 320x240 --start 800 --frames 5 \
  --shot "804:$work/shot.png" >"$work/run.out" 2>&1 || { cat "$work/run.out"; fail "the show does not play"; }
[ -s "$work/shot.png" ] || fail "no picture of the exported show"

# Without the fixed parts: nothing written, and the way to get them said.
route "$work/bare" "$work/nowhere"
grep -q "export: CANCELLED" "$work/blender.out" || { cat "$work/blender.out"; fail "exported without the fixed parts"; }
grep -q "install the vexmont package" "$work/blender.out" || { cat "$work/blender.out"; fail "no word on the parts"; }
[ ! -e "$work/bare" ] || fail "files written without the fixed parts: $(find "$work/bare" -type f | head -3)"
mv "$usr/share/vexmont/show-parts" "$work/parts-away"
status=0
blender -b "$build/tests/tools/blender/exports/marker.blend" --python "$blend/export.py" -- \
  "$work/bare2/scenes/m.3ds" --show "$work/bare2" >"$work/headless.out" 2>&1 || status=$?
[ "$status" = 1 ] || { cat "$work/headless.out"; fail "the headless export ended with status $status, not 1"; }
grep -q "no show was written" "$work/headless.out" || { cat "$work/headless.out"; fail "no word from export.py"; }
[ ! -e "$work/bare2" ] || fail "export.py wrote files without the fixed parts"
mv "$work/parts-away" "$usr/share/vexmont/show-parts"

# The Debian package holds the same.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.out" 2>&1) \
  || { cat "$work/cpack.out"; fail "cpack"; }
dpkg-deb -c "$work"/package/vexmont_*.deb >"$work/deb.list"
for f in ./usr/share/vexmont/blender/vexmont_export.zip ./usr/share/vexmont/blender/vexmont_export/__init__.py \
         ./usr/share/vexmont/blender/export.py ./usr/share/vexmont/show-parts/DATA/LOADER.JPG; do
  grep -q " $f\$" "$work/deb.list" || fail "not in the package: $f"
done
echo "the Blender route works from the installed package"
