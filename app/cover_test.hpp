// CoverTest: the occluder, the prism bar and the head tilt of the regular view.
//
// Contract
// - One CoverTest sits on the interface root beside the MotilityModel. The examination chooser's
//   "Cover test" view shows it (Show(true) as the view opens, Show(false) once it has closed).
//   It is shown only in the regular view; leaving that view hides it (the eyes are uncovered, the
//   prism and the tilt stay as set).
// - While shown: the occluder (a copy of the "Paddle" template held in front of the main camera,
//   with a TouchDrag) can be dragged by a finger; every frame the eye whose centre the blade
//   hides on the screen is the covered one (MotilityModel::SetCover), none when it hides neither.
//   While a finger holds the occluder the eyes keep their gaze (GameManager::occluderDrag).
//   CoverEye moves the occluder over an eye, or back to its resting place, as a finger would
//   (while shown; otherwise it does nothing).
//   The blade's centre is kept on the screen (a finger that leaves it does not lose the occluder).
// - Hold(eye) is the occluder without the test's card, for a view that covers an eye from a key:
//   the blade is shown on the line from the camera to that eye, heldDepth of the way, and that
//   eye is covered; every frame it follows the eye (the camera may be moving in or out), and a
//   finger does not take it. Hold(None) puts it away and uncovers both eyes. Opening the test
//   (Show(true)) ends a hold; the caller ends it when its view ends.
// - The "see behind the cover" switch (seeBehindToggle) makes the blade translucent, so the
//   covered eye's deviated position can be watched.
// - The prism controls: prismEyeButton alternates the eye, prismBaseButton steps the base through
//   out, in, up, down, prismLess and prismMore step the power through 0 and the bar's powers;
//   prismLabel names the prism. The tilt slider (tiltSlider, -30 to 30 degrees towards the
//   patient's right shoulder) and a two-finger twist on the picture (Gestures::twistAngle; a
//   counter-clockwise twist as the viewer sees it tilts the head to the patient's right shoulder)
//   set MotilityModel::SetHeadTilt; tiltLabel shows the tilt. The twist counts only while the
//   test is shown, for fingers that went down on the picture.
// - The prism's mark (prismMark) follows the eye the prism is before whenever a prism is held in
//   the regular view, whether or not the card is shown.
// - Frame step (update), frame loop thread only; toolkit listeners run inside its dispatch. A
//   missing link is a scene fault: the set-up logs it once and the part that needs it is skipped.
#pragma once

#include "app/motility_model.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"

namespace lv {
class Button;
class Image;
class Slider;
class Text;
class Toggle;
class RectTransform;
} // namespace lv

namespace app {

class GameManager;

class CoverTest : public lv::Component {
  public:
    LV_COMPONENT(CoverTest)

    // ---- Scene links ----------------------------------------------------------------------------
    MotilityModel* model = nullptr;
    lv::Toggle* seeBehindToggle = nullptr;
    lv::Image* seeBehindIcon = nullptr; // in the accent colour while on
    lv::Button* prismEyeButton = nullptr;
    lv::Button* prismBaseButton = nullptr;
    lv::Button* prismLess = nullptr;
    lv::Button* prismMore = nullptr;
    lv::Text* prismLabel = nullptr;
    lv::Text* prismEyeLabel = nullptr;
    lv::Text* prismBaseLabel = nullptr;
    // The prism's mark over the eye it is held before (an interface image whose icon shows the
    // base's side as the viewer sees it), shown while a prism is held in the regular view.
    lv::GameObject* prismMark = nullptr;
    lv::Slider* tiltSlider = nullptr;
    lv::Text* tiltLabel = nullptr;
    // Camera-local: where the occluder rests (below the eyes, over neither) and its depth.
    lv::Vec3 restPosition{0.f, -1.1f, 8.4f};
    // A held occluder's share of the way from the camera to the eye: the resting depth's share
    // of the regular view's distance, so that the blade looks as large beside the eyes however
    // close the camera is.
    float heldDepth = 0.84f;
    static constexpr float kBladeRadius = 0.3f; // scene units, as the Paddle template builds it
    static constexpr float kSeeBehindAlpha = 0.35f;
    static constexpr lv::Color kShownIcon{0.13f, 0.42f, 0.76f, 1}; // the see-behind icon while on

    bool shown() const { return shown_; }
    void Show(bool on);
    void CoverEye(MotilityModel::covers c);
    MotilityModel::covers held() const { return held_; }
    void Hold(MotilityModel::covers c);
    lv::GameObject* occluder() const { return occluder_; }
    // Shows the model's prism on the controls (after a change from elsewhere).
    void RefreshPrism() { ShowPrism(); }
    // The eye the blade hides on the screen now.
    MotilityModel::covers coveredByOccluder() const;

    void start() override;
    void update() override;

  private:
    void ShowPrism();
    void PlacePrismMark();
    void KeepOccluderOnScreen();
    void PlaceHeldOccluder();
    void ShowTilt();
    void SetSeeBehind(bool on);
    void StepPrism(int direction);
    GameManager* manager_ = nullptr;
    lv::GameObject* occluder_ = nullptr;
    bool shown_ = false;
    MotilityModel::covers held_ = MotilityModel::covers::None;
    bool writing_ = false;
    lv::Color iconColor_{0.11f, 0.15f, 0.21f, 1};
};

} // namespace app
