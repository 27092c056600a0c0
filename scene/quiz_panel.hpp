// The quiz's interface: its entry in the Cases panel, the strip that says a round runs, and the
// sheet with the question and the verdict; and the Quiz component on the canvas with its links.
#pragma once

#include "engine/object.hpp"

#include <vector>

namespace lv {
class Button;
}

namespace app {
class CaseLibrary;
class Eye;
class GameManager;
class MotilityModel;
class Quiz;
} // namespace app

namespace scene {

struct EyePanel;

// `locked`: the controls made inert while a round runs (they would undo or reveal the case).
app::Quiz* buildQuiz(lv::GameObject& canvas, app::GameManager& manager, app::Eye& rightEye, app::Eye& leftEye,
                     app::MotilityModel& motility, app::CaseLibrary* library, const EyePanel& rightPanel,
                     const EyePanel& leftPanel, std::vector<lv::Button*> locked);

} // namespace scene
