// The patient's view: the panel of the regular view that shows a target doubled as the patient
// sees it (app::PatientView), and its button in the top bar.
//
// Tree: "Canvas/Lerp Targets/Default Panel/Patient View" (the panel: "Header" with "Title" and
// "Close Button", "Field" with its grid lines and the images "Right Image" and "Left Image",
// "Caption"), and "Canvas/Lerp Targets/Top Elements/Patient View Button". The panel lies in the
// regular interface, so it slides and fades with it; it sits in the top left corner, below the
// top bar, clear of the eyes on every screen.
#pragma once

namespace lv {
class World;
} // namespace lv

namespace scene {

// Needs the canvas and the motility model (buildInterface) and the gaze plane; logs one line and
// builds nothing when one is missing.
void buildPatientView(lv::World& world);

} // namespace scene
