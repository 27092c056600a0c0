#!/usr/bin/env bash
# Shows what the eyes do, through the headless driver: the resting gaze, then palsies of the
# right eye's cranial nerves VI, IV and III switched on with the toggles of its panel. Builds nothing: it runs build/native-release/lorvane-cli (or the program named by LV_CLI).
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${LV_CLI:-build/native-release/lorvane-cli}"
if [ ! -x "$cli" ]; then
  echo "demo: $cli is missing; build it with" >&2
  echo "  cmake --preset native-release && cmake --build --preset native-release" >&2
  exit 1
fi

# The palsy toggles of the right eye's panel, as the eye itself reports them.
toggles="$(printf '%s\n' '{"op":"state"}' | "$cli" |
  python3 -c 'import json, sys; print(json.dumps(json.load(sys.stdin)["eyes"]["right"]["panel"]["cranialNerveParent"]))')"
palsy() { printf '{"op":"set","path":%s,"value":true}' "${toggles%\"}/$1\""; }
reset='{"op":"call","target":"Eye:right","method":"ResetEyes"}'

# One command per line; every line gets one reply line, in order. The text after "#" labels the
# state that the reply to that line describes.
commands=(
  '{"op":"step","frames":10}'
  '{"op":"state"}#Looking at the screen centre'
  "$(palsy CNVI)"
  '{"op":"step","frames":10}'
  '{"op":"state"}#Right abducens palsy (CN VI): the lateral rectus is paralysed'
  "$reset"
  "$(palsy CNIV)"
  '{"op":"step","frames":10}'
  '{"op":"state"}#Right trochlear palsy (CN IV): the superior oblique is paralysed'
  "$reset"
  "$(palsy CNIIIFullNoPup)"
  '{"op":"step","frames":10}'
  '{"op":"state"}#Right complete oculomotor palsy (CN III), pupil spared'
  "$reset"
  '{"op":"step","frames":10}'
  '{"op":"state"}#After "reset eyes"'
  '{"op":"quit"}'
)

input=""
labels=""
for c in "${commands[@]}"; do
  input+="${c%%#*}"$'\n'
  if [[ "$c" == *"#"* ]]; then labels+="${c#*#}"$'\n'; else labels+=$'\n'; fi
done

replies="$(printf '%s' "$input" | "$cli" --screen 1920x1080 --seed 1)"

LABELS="$labels" REPLIES="$replies" python3 -c '
import json, os, sys

labels = os.environ["LABELS"].split("\n")
replies = [json.loads(l) for l in os.environ["REPLIES"].splitlines() if l.strip()]

def signed(a):
    return a - 360 if a > 180 else a

def describe(name, eye):
    pitch, yaw = signed(eye["euler"][0]), signed(eye["euler"][1])
    # Yaw turns the line of sight towards +x, the patient'"'"'s right: outward for the right eye.
    outward = yaw if eye["isRightEye"] else -yaw
    horiz = "straight" if abs(outward) < 0.05 else "%.1f deg %s" % (abs(outward), "outward" if outward > 0 else "inward")
    vert = "level" if abs(pitch) < 0.05 else "%.1f deg %s" % (abs(pitch), "down" if pitch > 0 else "up")
    over = eye.get("overreaction", {})
    extra = ""
    if over and any(abs(v) > 1e-6 for v in over.values()):
        extra = "  (overreaction " + ", ".join("%s %g" % (k, v) for k, v in over.items() if abs(v) > 1e-6) + ")"
    return "  %-9s %s, %s%s" % (name + " eye:", horiz, vert, extra)

failed = False
for i, r in enumerate(replies):
    if not r.get("ok"):
        print("command %d failed: %s" % (i + 1, r.get("error")), file=sys.stderr)
        failed = True
        continue
    label = labels[i] if i < len(labels) else ""
    if not label:
        continue
    print("%s (frame %d, %.2f s):" % (label, r["frame"], r["time"]))
    eyes = r.get("eyes")
    if not eyes:
        print("  (this build has no eyes yet)")
        continue
    for side in ("right", "left"):
        if side in eyes:
            print(describe(side, eyes[side]))
sys.exit(1 if failed else 0)
'
