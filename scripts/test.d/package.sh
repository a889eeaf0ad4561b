#!/usr/bin/env bash
# Builds both packages with scripts/package and checks them (tests/e2e/package_checks.py): the
# zip's files, the .deb's contents, lintian, systemd-analyze verify, and the packaged programs.
set -uo pipefail
cd "$(dirname "$0")/../.."

log_dir=build/test-logs
mkdir -p "$log_dir"
if ! scripts/package >"$log_dir/package.log" 2>&1; then
  tail -n 40 "$log_dir/package.log"
  echo "scripts/package failed"
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package-native/CMakeCache.txt)
python3 tests/e2e/package_checks.py --version "$version" \
  --zip "dist/Vextral-$version-win64.zip" --deb "dist/vextral_${version}_amd64.deb" \
  2>&1 | tee "$log_dir/package-checks.log"
exit "${PIPESTATUS[0]}"
