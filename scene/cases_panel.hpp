// The Cases entry of the interface: the top bar's "Cases Button" and the "Cases Panel" on the
// canvas, a sheet with a title, a close button, the scrolling list of the library's cases (one
// row button per case, named after the case: title and description), and the share button.
#pragma once

#include "engine/object.hpp"

namespace app {
class CaseLibrary;
class Eye;
class GameManager;
class MotilityModel;
} // namespace app

namespace scene {

// Builds the panel under `canvas` and the button in `topBar`, and puts a CaseLibrary on `canvas`
// with its links.
app::CaseLibrary* buildCasesPanel(lv::GameObject& canvas, lv::GameObject& topBar, app::GameManager& manager,
                                  app::Eye& rightEye, app::Eye& leftEye, app::MotilityModel& motility);

} // namespace scene
