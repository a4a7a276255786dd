#!/usr/bin/env bash
# Builds the Debian package from a build folder (cpack -G DEB, into a
# folder of its own) and checks it: its name, that it carries the app,
# brinka-cli, the desktop entry, the icons, the AppStream record, the native
# host with manifests naming only our extension and the extension itself,
# and that lintian finds no errors.
# Usage: check_package.sh BUILD_DIR PROJECT_VERSION CHROMIUM_EXTENSION_ID FIREFOX_EXTENSION_ID
set -euo pipefail
build="$1"
version="$2"
chromium_id="$3"
firefox_id="$4"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

started=$(date +%s)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack failed"; }
deb="$out/brinka_${version}_amd64.deb"
[ -f "$deb" ] || fail "no brinka_${version}_amd64.deb (made: $(ls "$out"/*.deb 2>/dev/null))"

files="$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')"
for path in /usr/bin/brinka /usr/bin/brinka-cli /usr/libexec/brinka/brinka-native-host \
            /usr/share/applications/app.brinka.Brinka.desktop \
            /usr/share/icons/hicolor/scalable/apps/app.brinka.Brinka.svg \
            /usr/share/icons/hicolor/128x128/apps/app.brinka.Brinka.png \
            /usr/share/metainfo/app.brinka.Brinka.metainfo.xml \
            /usr/share/brinka/browser-extension.zip /usr/share/brinka/browser-extension/manifest.json \
            /etc/chromium/native-messaging-hosts/app.brinka.native_host.json \
            /usr/lib/mozilla/native-messaging-hosts/app.brinka.native_host.json \
            /usr/share/doc/brinka/copyright /usr/share/doc/brinka/changelog.gz; do
  grep -qx "$path" <<<"$files" || fail "$path is not in the package"
done
# Nothing of the build or the tests, and nothing a Debian package may not ship.
if grep -E '^/(etc/opt|usr/local|home|root|tmp)/|/(tests?|_CPack_Packages)/' <<<"$files"; then
  fail "the package carries the paths above"
fi

dpkg-deb -x "$deb" "$out/root"
chromium="$out/root/etc/chromium/native-messaging-hosts/app.brinka.native_host.json"
firefox="$out/root/usr/lib/mozilla/native-messaging-hosts/app.brinka.native_host.json"
python3 - "$chromium" "$firefox" "$chromium_id" "$firefox_id" <<'PY'
import json, sys
chromium, firefox = (json.load(open(p)) for p in sys.argv[1:3])
for manifest in (chromium, firefox):
    assert manifest["path"] == "/usr/libexec/brinka/brinka-native-host", manifest["path"]
    assert manifest["type"] == "stdio"
assert chromium["allowed_origins"] == [f"chrome-extension://{sys.argv[3]}/"], chromium
assert firefox["allowed_extensions"] == [sys.argv[4]], firefox
PY
unzip -l "$out/root/usr/share/brinka/browser-extension.zip" | grep -q ' manifest.json$' ||
  fail "the extension zip has no manifest.json at its top"
dpkg-deb -f "$deb" Depends | grep -q 'qml6-module-qtquick' || fail "the package does not depend on Qt's QML modules"

lintian --fail-on error "$deb" || fail "lintian reports errors (above)"
echo "check_package: brinka_${version}_amd64.deb is complete and lintian-clean ($(($(date +%s) - started)) s)"
