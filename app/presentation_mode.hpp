// PresentationMode: what the presentation bar offers while the controller presents the eyes
// for a projector (GameManager::EnterPresentation): a caption in large type naming the palsies
// and the deviation, a help card of the keyboard's shortcuts, and the shortcuts themselves.
//
// Contract
// - Sits on an object that stays active, beside the presentation bar that the controller shows
//   while it presents and hides otherwise; the scene links the controller, the motility model, the eyes, the caption and the
//   help card.
// - The caption is a choice of the user (ToggleCaption), kept for the run; while the bar is shown
//   and the caption chosen, the late step writes it: one line per eye with a palsy switched on
//   (the panels' names), a line of weakened muscles when no palsy holds them, "No palsy" for
//   healthy eyes, the covered eye if one is, then the deviation readout's two lines
//   (MotilityModel::DeviationSummary).
//   The names are in the interface's language.
// - OnKey (bound by the scene to an lv::KeyShortcuts): only while presenting and no view change
//   runs. The arrows move the simulated gaze target by gazeStep of the screen's smaller side;
//   the digits 1 to 9 aim the eyes at the nine positions of gaze laid out as the number pad as
//   the viewer sees the patient (7 up and to the viewer's left, which is the patient's right;
//   5 straight ahead), at nineYaw and nineUp degrees; R aims them straight ahead again (and
//   keeps the cover as it is). C steps the cover test through its cycle with the cover test's
//   occluder (CoverTest::Hold): the eye that fixes now is covered (the other takes up fixation),
//   then the cover moves to the other eye (alternate cover), then both are uncovered. Every
//   other key is left to others. The keys are listed on the help card, which is offered where a
//   keyboard is likely (the platform is neither Android nor iOS).
// - Leaving the presentation (Leave, or however the controller stops presenting) uncovers both
//   eyes; the next C starts the cycle again.
// - The late step shows the top bar's entry only where the bar is wide enough (entryMinWidth).
// - Frame loop thread only.
#pragma once

#include "engine/object.hpp"
#include "engine/ui/keyboard.hpp"

#include <string>

namespace lv {
class Text;
}

namespace app {

class CoverTest;
class Eye;
class GameManager;
class MotilityModel;

class PresentationMode : public lv::Component {
  public:
    LV_COMPONENT(PresentationMode)

    // ---- Scene links ----------------------------------------------------------------------------
    GameManager* manager = nullptr;
    MotilityModel* motility = nullptr;
    Eye* rightEye = nullptr;
    Eye* leftEye = nullptr;
    CoverTest* coverTest = nullptr; // its occluder covers an eye from the keyboard
    lv::GameObject* caption = nullptr; // shown while the caption is chosen
    lv::Text* captionText = nullptr;
    lv::GameObject* helpCard = nullptr;
    lv::GameObject* helpButton = nullptr; // offered where a keyboard is likely
    // The top bar's entry: offered only where the bar is at least entryMinWidth layout units
    // wide (landscape phones, tablets, desktops), so that an upright phone's bar keeps room for
    // the title beside its other buttons. A projector is driven from a wide screen.
    lv::GameObject* entry = nullptr;
    float entryMinWidth = 440;

    float gazeStep = 0.08f; // of the screen's smaller side, per arrow key
    float nineYaw = 25, nineUp = 20;

    bool captionShown() const { return captionShown_; }
    void ToggleCaption();
    void ToggleHelp();
    void CloseHelp();
    // The bar's Leave (and Escape): closes the card and leaves (the late step uncovers the eyes
    // once the presentation has ended).
    void Leave();
    // C's cycle: none, the eye fixing at the first press, the other eye, none again; false where
    // there is no cover test to step.
    bool StepCover();
    bool OnKey(lv::Key key);
    // The caption's text for the eyes as they are now.
    std::string CaptionText() const;

    void start() override;
    void lateUpdate() override;

  private:
    void Uncover();
    bool captionShown_ = false;
    int coverStep_ = 0; // presses of C since both eyes were last uncovered (0 to 2)
};

} // namespace app
