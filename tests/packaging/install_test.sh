#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The installed program as a user gets it: `cmake --install` into a scratch
# root, the installed program playing the installed sample show, the
# desktop entry, AppStream metadata and manual page checked by their own
# validators, --help and the manual page listing the same options, and the
# Debian package holding the same files with nothing lintian calls an error
# or a warning.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"
for f in bin/vexmont share/vexmont/demo/timeline.mx share/doc/vexmont/README.md share/doc/vexmont/AUTHORING.md \
         share/doc/vexmont/LICENSE share/doc/vexmont/copyright share/doc/vexmont/changelog.gz \
         share/man/man6/vexmont.6.gz share/applications/vexmont.desktop share/metainfo/org.vexmont.Vexmont.metainfo.xml \
         share/icons/hicolor/48x48/apps/vexmont.png share/icons/hicolor/128x128/apps/vexmont.png \
         share/icons/hicolor/256x256/apps/vexmont.png; do
  [ -f "$usr/$f" ] || fail "not installed: $f"
done

# The installed program on the installed show, headless, a few frames past the loader.
"$usr/bin/vexmont" -C "$usr/share/vexmont/demo" --headless --fixed-step --start 800 --frames 5 \
  --shot "804:$work/shot.png" >"$work/run.out" 2>&1 || { cat "$work/run.out"; fail "the installed program did not play"; }
[ -s "$work/shot.png" ] || fail "no picture from the installed program"

desktop-file-validate "$usr/share/applications/vexmont.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$usr/share/metainfo/org.vexmont.Vexmont.metainfo.xml" >"$work/appstream.out" 2>&1 \
  || { cat "$work/appstream.out"; fail "AppStream metadata"; }

# The manual page renders without a warning.
man -l --warnings -E UTF-8 "$usr/share/man/man6/vexmont.6.gz" >"$work/man.txt" 2>"$work/man.err" || fail "man -l"
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "the manual page renders with warnings"; }
grep -q "EXIT STATUS" "$work/man.txt" || fail "no exit statuses in the manual page"
grep -q "GPL-2.0-or-later" "$usr/share/metainfo/org.vexmont.Vexmont.metainfo.xml" || fail "no licence in the metadata"

# --help and the manual page name the same options.
options() { grep -oE -- '(^|[^a-z0-9-])--?[a-zA-Z][a-z0-9-]*' | grep -oE -- '--?[a-zA-Z][a-z0-9-]*' | sort -u; }
"$usr/bin/vexmont" --help | options >"$work/help.options"
sed -n '/^OPTIONS/,/^EXIT STATUS/p' "$work/man.txt" | options >"$work/man.options"
diff "$work/help.options" "$work/man.options" || fail "--help and the manual page list different options"

# The Debian package: the same files, and dependencies on the libraries.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.out" 2>&1) \
  || { cat "$work/cpack.out"; fail "cpack"; }
deb=$(ls "$work"/package/vexmont_*.deb)
dpkg-deb -c "$deb" >"$work/deb.list"
for f in ./usr/bin/vexmont ./usr/share/man/man6/vexmont.6.gz ./usr/share/applications/vexmont.desktop \
         ./usr/share/doc/vexmont/copyright ./usr/share/doc/vexmont/changelog.gz \
         ./usr/share/vexmont/demo/timeline.mx ./usr/share/metainfo/org.vexmont.Vexmont.metainfo.xml; do
  grep -q " $f\$" "$work/deb.list" || fail "not in the package: $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libopenmpt libpng libjpeg; do
  echo "$depends" | grep -q "$lib" || fail "the package does not depend on $lib: $depends"
done
# The changelog names the package's version.
first_entry=$(zcat "$usr/share/doc/vexmont/changelog.gz")
first_entry=${first_entry%%$'\n'*}
grep -q "^vexmont ($(dpkg-deb -f "$deb" Version)) " <<<"$first_entry" \
  || fail "the changelog's first entry is not the package's version"
# Debian's package checker finds no error and no warning (it warns against
# running as root, which the test may do).
lintian --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1 || { cat "$work/lintian.out"; fail "lintian"; }
if grep -E '^(E|W): ' "$work/lintian.out"; then fail "lintian reports errors or warnings"; fi
echo "installed, played, validated, packaged and checked"
