#!/usr/bin/env bash
# Makes the README's pictures with the app's own screenshot command (lorvane-cli --render draws
# the real scene offscreen): the regular view and an open eye panel, on a phone held upright
# (390x844 CSS pixels at 3x) and sideways, a small phone (360x640 at 2x) and a tablet held
# sideways (1180x820 at 2x).
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${LV_CLI:-build/native-release/lorvane-cli}
out=${1:-docs/screenshots}
mkdir -p "$out"
[ -x "$cli" ] || { echo "build the native-release preset first ($cli is missing)" >&2; exit 1; }

shoot() { # name WxH dpr
  local name=$1 size=$2 dpr=$3
  "$cli" --render --screen "$size" --dpr "$dpr" >/dev/null <<JSON
{"op":"step","frames":15}
{"op":"screenshot","file":"$out/$name-regular.png"}
{"op":"call","target":"GameManager","method":"ToggleRightEyeSettings"}
{"op":"step","frames":30}
{"op":"screenshot","file":"$out/$name-panel.png"}
JSON
}
shoot phone 1170x2532 3
shoot phone-landscape 2532x1170 3
shoot small-phone 720x1280 2
shoot tablet 2360x1640 2
# Smaller copies for the README.
if command -v convert >/dev/null 2>&1; then
  for f in "$out"/*.png; do convert "$f" -resize 50% "$f"; done
fi
ls -l "$out"
