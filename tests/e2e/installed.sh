#!/usr/bin/env bash
# The installed app in a real window: installs a build into an empty prefix
# (the Release build scripts/test makes, or else the given build) and opens
# every dialog and page of the installed executable once.
# Usage: installed.sh SOURCE_DIR BUILD_DIR BACKEND_ENV OUT_DIR
set -euo pipefail
source_dir="$1"; build="$2"; backend_env="$3"; out="$4"
release="${BRINKA_RELEASE_BUILD_DIR:-$source_dir/build-release}"
case "$release" in /*) ;; *) release="$source_dir/$release" ;; esac
if [ -x "$release/app/brinka" ]; then build="$release"; fi
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed: $build into $prefix"
exec python3 "$(dirname "$0")/run_e2e.py" --app "$prefix/bin/brinka" --backend-env "$backend_env" --out "$out" \
  --only every_dialog_and_page
