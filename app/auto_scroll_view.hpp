// AutoScrollView: turns a vertical scroll view into a self-running roll of text (the credits).
//
// Contract
// - Sits on the scroll view's object, which also carries a FadingGroup; the content is the
//   rectangle at "Viewport/Content". All three are found once before the first frame; a missing
//   one is logged and the component then does nothing.
// - Each frame, unless pauseScrolling: bigEnoughToScroll is recomputed (content taller than
//   pixelHeight layout units) and the current state takes one step:
//     WaitingToScroll -> Scrolling -> WaitingForFade -> FadingOut -> WaitingToFadeIn -> FadingIn
//   waiting scrollDelay at the top (and only leaving it when the content is tall enough),
//   scrolling down at scrollSpeed normalised units per second, waiting fadeDelay at the bottom,
//   fading out over fadeTime, jumping to the top while invisible, waiting endDelay, fading in over
//   fadeTime. A state's leaving test runs in the same frame right after its step; the next state
//   acts from the next frame on. Fades write absolute opacities, linear in the frame time.
// - It runs while its object is active, also while the credits are hidden. ResetScollView
//   restarts the cycle with a fade-in at the top; the controller calls it when the credits open.
// - A finger (or the mouse button) pressed on the view holds the roll: while it is down no state
//   advances and the scroll view follows the finger alone. A press during a fade or while the
//   view is invisible shows the view at once (opacity 1) and waits to scroll from where it is;
//   at the release the roll resumes from where the finger left it (scrolled back up from the
//   bottom, it scrolls on down).
// - A fadeTime of 0 or a scrollSpeed of 0 or less is not guarded (the scene's values decide).
#pragma once

#include "engine/object.hpp"
#include "engine/ui/pointer.hpp"

#include <cstdint>
#include <vector>

namespace lv {
class FadingGroup;
class RectTransform;
class ScrollView;
} // namespace lv

namespace app {

class AutoScrollView : public lv::Component, public lv::PointerHandler {
  public:
    LV_COMPONENT(AutoScrollView)

    enum class states : std::int32_t {
        WaitingToScroll = 0,
        Scrolling = 1,
        WaitingForFade = 2,
        FadingOut = 3,
        WaitingToFadeIn = 4,
        FadingIn = 5
    };

    float scrollSpeed = 0.1f; // normalised units per second
    float fadeTime = 1;       // seconds
    float scrollDelay = 5;    // seconds at the top before scrolling
    float fadeDelay = 5;      // seconds at the bottom before fading out
    float endDelay = 2;       // seconds invisible at the top before fading in
    bool pauseScrolling = false;
    bool bigEnoughToScroll = true;
    states currentState = states::FadingIn;
    float timeWaited = 0;
    float fadeStartTime = 0;        // frame time at which the current fade began
    std::int32_t pixelHeight = 713; // layout units up to which the content is not scrolled

    lv::ScrollView* sr = nullptr;
    lv::FadingGroup* cg = nullptr;
    lv::RectTransform* contentObj = nullptr;

    void start() override;
    void update() override;

    // Back to the top, fading in from transparent over fadeTime.
    void ResetScollView();

    bool held() const { return !holders_.empty(); }
    unsigned pointerEvents() const override { return lv::kPointerDown | lv::kPointerUp; }
    void onPointerDown(const lv::PointerEventData& e) override;
    void onPointerUp(const lv::PointerEventData& e) override;

  private:
    void CheckIfScrollNecessary();
    // The opacity of the fade that began at fadeStartTime: rising when fading in.
    float fadeFraction() const;
    std::vector<int> holders_; // pointer ids pressed on the view
};

const char* toString(AutoScrollView::states s);

} // namespace app
