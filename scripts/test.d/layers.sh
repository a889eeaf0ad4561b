#!/usr/bin/env bash
# Every include in src/ runs down the layers and none closes a cycle; operating-system code
# stays in the platform layer, the windows and the program entries (scripts/check-layers); and
# the check names every kind of break planted in a copy of the tree (scripts/check-layers-test).
set -uo pipefail
cd "$(dirname "$0")/../.."
status=0
python3 scripts/check-layers || status=1
python3 scripts/check-layers-test || status=1
exit $status
