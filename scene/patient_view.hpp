// The patient's view: the examination view that shows a target doubled as the patient sees it
// (app::PatientView), opened from the Examine chooser (scene/examination.cpp).
//
// Tree: "Canvas/Patient View" (a fading group over the whole screen that catches no touch, so a
// finger on the face still moves the gaze) with "Patient View Controller" (the component) and
// "Card" (a panel: "Title", "Close Button", "Field" with its grid lines and the images "Right
// Image" and "Left Image", "Caption"). The card keeps to the top left corner, clear of the eyes.
#pragma once

namespace lv {
class Button;
class FadingGroup;
class GameObject;
} // namespace lv
namespace app {
class MotilityModel;
class PatientView;
} // namespace app

namespace scene {

struct PatientViewParts {
    lv::FadingGroup* panel = nullptr; // the whole view, for the chooser's fades
    lv::Button* close = nullptr;      // the card's close button: the view's way back
    app::PatientView* view = nullptr;
};

// Builds the view below the canvas, closed. Needs the gaze plane and the main camera; without
// them it logs one line and the view shows nothing.
PatientViewParts buildPatientView(lv::GameObject& canvas, app::MotilityModel& model);

} // namespace scene
