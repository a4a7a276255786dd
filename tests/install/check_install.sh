#!/usr/bin/env bash
# Installs the build into an empty folder and checks what a desktop needs:
# the executable, a valid launcher entry claiming brinka:// links, the icons
# and a valid AppStream record whose newest release is this version.
# Usage: check_install.sh BUILD_DIR PROJECT_VERSION
set -euo pipefail
build="$1"
version="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
id=app.brinka.Brinka
fail() { echo "check_install: $*" >&2; exit 1; }

[ -x "$prefix/bin/brinka" ] || fail "bin/brinka is missing"
desktop="$prefix/share/applications/$id.desktop"
[ -f "$desktop" ] || fail "$id.desktop is missing"
desktop-file-validate "$desktop"
grep -qx 'MimeType=x-scheme-handler/brinka;' "$desktop" || fail "the launcher does not claim brinka:// links"
grep -qx "Icon=$id" "$desktop" || fail "the launcher names another icon"

icons="$prefix/share/icons/hicolor"
[ -f "$icons/scalable/apps/$id.svg" ] || fail "the scalable icon is missing"
for size in 16 24 32 48 64 128 256 512; do
  png="$icons/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "the ${size}x${size} icon is missing"
  # Bytes 16-23 of a PNG are its width and height.
  dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ')
  expected=$(printf ' 0 0 %d %d 0 0 %d %d' $((size / 256)) $((size % 256)) $((size / 256)) $((size % 256)))
  [ "$dims" = "$expected" ] || fail "the ${size}x${size} icon has another size ($dims)"
done

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "the AppStream record is missing"
appstreamcli validate --no-net "$metainfo"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the newest release in the AppStream record is $newest, the app is $version"
echo "check_install: all present and valid"
