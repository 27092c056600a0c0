#!/usr/bin/env bash
# Shows what the eyes do, through the headless driver: the resting gaze, an abducens (CN VI)
# palsy of the right eye at rest and when the patient looks to the right, and a trochlear (CN IV)
# palsy. Builds nothing: it runs build/native-release/lorvane-cli (or the program named by LV_CLI).
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${LV_CLI:-build/native-release/lorvane-cli}"
if [ ! -x "$cli" ]; then
  echo "demo: $cli is missing; build it with" >&2
  echo "  cmake --preset native-release && cmake --build --preset native-release" >&2
  exit 1
fi

# One command per line; every line gets one reply line, in order. The comment after "#" labels the
# state that the following reply describes.
commands=(
  '{"op":"step","frames":10}'
  '{"op":"state"}#Looking at the screen centre'
  '{"op":"call","target":"Eye:right","method":"SetMuscleStrength","args":["LateralRectus",0]}'
  '{"op":"step","frames":10}'
  '{"op":"state"}#Right CN VI palsy (lateral rectus strength 0), at rest'
  '{"op":"pointer","phase":"down","x":240,"y":540}'
  '{"op":"step","frames":15}'
  '{"op":"state"}#Right CN VI palsy, the finger on the patient'"'"'s right'
  '{"op":"pointer","phase":"up","x":240,"y":540}'
  '{"op":"call","target":"Eye:right","method":"SetMuscleStrength","args":["LateralRectus",1]}'
  '{"op":"call","target":"Eye:right","method":"SetMuscleStrength","args":["SuperiorOblique",0]}'
  '{"op":"step","frames":15}'
  '{"op":"state"}#Right CN IV palsy (superior oblique strength 0)'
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
