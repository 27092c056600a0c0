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

# Runs the commands on standard input (one JSON object a line) on a screen of WxH device pixels.
render() { # WxH dpr [option...]
  local size=$1 dpr=$2
  shift 2
  "$cli" --render --screen "$size" --dpr "$dpr" "$@" >/dev/null
}
# A phone's screen drawn at half its 3x pixels.
phone() { render 585x1266 1.5 "$@"; }

# The commands that open an examination view as a user does: a tap on Examine, then its entry.
openExamination() { # entry [frames to wait after each tap]
  local frames=${2:-20}
  cat <<JSON
{"op":"press","path":"Canvas/Lerp Targets/Top Elements/Examine Button"}
{"op":"step","frames":$frames}
{"op":"press","path":"Canvas/Examine Chooser/Card/Entries/$1 Button"}
{"op":"step","frames":$frames}
JSON
}

palsies="Canvas/Lerp Targets/Right Eye Panel/Scroll View/Viewport/Content/Palsies/Palsy Toggles"
# The commands that start the clinical model with a palsy of the right eye switched on.
clinicalPalsy() { # nerve
  cat <<JSON
{"op":"step","frames":5}
{"op":"model","name":"clinical"}
{"op":"set","path":"$palsies/$1","value":true}
JSON
}

shoot() { # name WxH dpr
  local name=$1
  render "$2" "$3" <<JSON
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

# The pupil view on a phone, drawn at half its 3x pixels.
phone <<JSON
{"op":"step","frames":5}
{"op":"press","path":"Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Pupil View Button"}
{"op":"step","frames":60}
{"op":"screenshot","file":"$out/phone-pupils.png"}
JSON

# The muscle view on a phone, drawn at half its 3x pixels: a tapped lateral rectus named in its
# card, and every muscle labelled.
muscles="Head Root/Muscle View Models/Right Eye Muscles/Screen Left Muscle Colliders"
phone <<JSON
{"op":"step","frames":5}
{"op":"press","path":"Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Muscle View Button"}
{"op":"step","frames":120}
{"op":"press","path":"$muscles/LateralRectus"}
{"op":"step","frames":5}
{"op":"screenshot","file":"$out/phone-muscle-card.png"}
{"op":"press","path":"Canvas/Muscle View Panel/Muscle Card/Close Button"}
{"op":"press","path":"Canvas/Muscle View Panel/Label Muscles/Label Muscles Toggle"}
{"op":"step","frames":5}
{"op":"screenshot","file":"$out/phone-muscle-labels.png"}
JSON

# What the patient sees on a phone: a right CN IV palsy in the clinical model, the gaze sent down
# and to the patient's left by a tap on the view's field (30% of its width and height).
{
  clinicalPalsy CNIV
  openExamination "What the patient sees" 30
  cat <<JSON
{"op":"pointer","phase":"down","x":375,"y":1856}
{"op":"step","frames":2}
{"op":"pointer","phase":"up","x":375,"y":1856}
{"op":"step","frames":20}
{"op":"screenshot","file":"$out/phone-patient-view.png"}
JSON
} | render 1170x2532 3

# The examination views on a phone (drawn at half its 3x pixels), opened by taps as a user does:
# the nine positions with a right abducens palsy, and the Hess chart of a right trochlear palsy,
# both in the clinical model.
examine() { # file palsy entry
  {
    clinicalPalsy "$2"
    echo '{"op":"step","frames":2}'
    openExamination "$3"
    echo "{\"op\":\"screenshot\",\"file\":\"$out/$1\"}"
  } | phone
}
examine phone-nine-positions.png CNVI "Nine positions"
examine phone-hess-chart.png CNIV "Hess chart"

# The cover test on a phone (drawn at half its 3x pixels), clinical model: a right CN VI palsy, the
# healthy left eye covered, the right eye fixing, the covered eye seen turned in behind the
# translucent occluder.
{
  clinicalPalsy CNVI
  echo '{"op":"step","frames":90}'
  openExamination "Cover test"
  cat <<JSON
{"op":"cover","eye":"left"}
{"op":"press","path":"Canvas/Cover Test View/Cover Test Panel/See Behind Toggle"}
{"op":"step","frames":11}
{"op":"screenshot","file":"$out/phone-cover-test.png"}
JSON
} | phone

# The head tilt test on a phone: a right CN IV palsy, the head tilted 25 degrees to the right
# shoulder by the cover test card's slider, the deviation readout naming the grown right hypertropia.
{
  clinicalPalsy CNIV
  cat <<JSON
{"op":"set","path":"Canvas/Lerp Targets/Right Eye Panel/Scroll View/Viewport/Content/Deviations/Deviation Readout Toggle","value":true}
{"op":"step","frames":90}
JSON
  openExamination "Cover test"
  cat <<JSON
{"op":"set","path":"Canvas/Cover Test View/Cover Test Panel/Head Tilt Slider","value":25}
{"op":"step","frames":5}
{"op":"screenshot","file":"$out/phone-head-tilt.png"}
JSON
} | phone

# The nine positions of gaze on a tablet (1180x820 points at 1.5x), the finger held where the
# target lies on the gaze plane 3 units (30 cm) in front of the eyes: 25 degrees to either side,
# 20 up and down. Laid out as the examiner sees them, the patient's right on the left; the eyes'
# band is cropped out of each picture and the nine crops joined by scripts/compose_grid.mjs.
nine=$(mktemp -d)
i=0
for v in 20 0 -20; do for h in 25 0 -25; do
  read -r sx sy < <(python3 -c "
import math
W, H = 1770, 1230
k = (H / 2) / (7 * math.tan(math.radians(12)))  # pixels per unit on the gaze plane
x = 3 * math.tan(math.radians($h)); y = math.hypot(3, x) * math.tan(math.radians($v))
print(round(W / 2 - x * k), round(H / 2 + y * k))")
  render 1770x1230 1.5 <<JSON
{"op":"step","frames":5}
{"op":"pointer","phase":"down","x":$sx,"y":$sy}
{"op":"step","frames":10}
{"op":"screenshot","file":"$nine/$i.png"}
JSON
  i=$((i + 1))
done; done
node scripts/compose_grid.mjs "$out/nine-positions.png" 3 885 600 480 225 "$nine"/{0..8}.png
rm -r "$nine"

# A quiz round on a phone (drawn at half its 3x pixels): the question, its answer chosen.
q="Canvas/Quiz Sheet/Card/Scroll View/Viewport/Content/Question"
phone --seed 3 <<JSON
{"op":"step","frames":5}
{"op":"press","path":"Canvas/Lerp Targets/Top Elements/Cases Button"}
{"op":"press","path":"Canvas/Cases Panel/Sheet/Quiz Button"}
{"op":"step","frames":30}
{"op":"screenshot","file":"$out/phone-quiz.png"}
{"op":"press","path":"Canvas/Quiz Strip/Answer Button"}
{"op":"press","path":"$q/Nerve/CN VI"}
{"op":"press","path":"$q/Side/Left"}
{"op":"press","path":"$q/Pupil/Pupil spared"}
{"op":"step","frames":5}
{"op":"screenshot","file":"$out/phone-quiz-question.png"}
JSON

# The commands that present a left abducens palsy on a tablet with the caption on.
presentLeftAbducens() {
  cat <<JSON
{"op":"step","frames":5}
{"op":"case","name":"left-abducens"}
{"op":"step","frames":100}
{"op":"press","path":"Canvas/Lerp Targets/Top Elements/Present Button"}
{"op":"step","frames":30}
{"op":"press","path":"Canvas/Presentation/Presentation Bar/Caption Button"}
JSON
}

# The presentation mode on a tablet (1180x820 points at 1.5x): a left abducens palsy, the
# caption on, the eyes sent to the patient's left with the number pad's 6.
render 1770x1230 1.5 <<JSON
$(presentLeftAbducens)
{"op":"key","key":"6"}
{"op":"step","frames":10}
{"op":"screenshot","file":"$out/tablet-presentation.png"}
JSON

# The same patient presented with the C key pressed once: the right eye, which fixes, is covered,
# the palsied left eye takes up fixation, and the covered eye shows the secondary deviation.
render 1770x1230 1.5 <<JSON
$(presentLeftAbducens)
{"op":"key","key":"c"}
{"op":"step","frames":20}
{"op":"screenshot","file":"$out/tablet-presentation-cover.png"}
JSON

# The Cases sheet, and a shared case opened from its link (a right abducens palsy, the finger held
# to the patient's right: the left eye follows, the right eye cannot abduct), on a phone drawn at
# half its 3x pixels.
phone <<JSON
{"op":"step","frames":15}
{"op":"press","path":"Canvas/Lerp Targets/Top Elements/Cases Button"}
{"op":"step","frames":5}
{"op":"screenshot","file":"$out/phone-cases.png"}
JSON
phone <<JSON
{"op":"step","frames":5}
{"op":"open","link":"https://lorvane.app/#v=1&r=6"}
{"op":"step","frames":20}
{"op":"pointer","phase":"down","x":110,"y":640}
{"op":"step","frames":15}
{"op":"screenshot","file":"$out/phone-shared-case.png"}
JSON

# Smaller copies for the README.
if command -v convert >/dev/null 2>&1 && convert -version >/dev/null 2>&1; then
  for f in "$out"/{phone,tablet}-{regular,panel}.png "$out"/phone-patient-view.png; do convert "$f" -resize 50% "$f"; done
fi
ls -l "$out"
