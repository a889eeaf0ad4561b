#!/usr/bin/env bash
# Every include in src/ runs down the layers and none closes a cycle; operating-system code
# stays in the platform layer, the windows and the two program entries (scripts/check-layers).
set -uo pipefail
cd "$(dirname "$0")/../.."
python3 scripts/check-layers
