// SyncedToggle: shows an on/off control's state in colour. While the toggle is on, its label
// (syncedText) and its background (toggleBG) take activatedColor; while it is off, both take
// deactivatedColor. The colours change inside the toggle's change event, at once.
//
// Contract
// - Set-up (start): without a Toggle on its own object the component removes itself and touches
//   nothing. Otherwise it keeps the toggle, subscribes to its changes when syncedText is set, and
//   colours once to match the initial state.
// - syncedText and toggleBG come with the scene and must both be set for the colouring; a missing
//   one is skipped. Without syncedText there is no subscription: the colours are set once.
// - Frame loop thread only.
#pragma once

#include "engine/object.hpp"

namespace lv {
class Image;
class Text;
class Toggle;
} // namespace lv

namespace app {

class SyncedToggle : public lv::Component {
  public:
    LV_COMPONENT(SyncedToggle)

    lv::Color activatedColor{0.16f, 0.45f, 0.78f, 1};
    lv::Color deactivatedColor{0.55f, 0.58f, 0.63f, 1};
    lv::Text* syncedText = nullptr;
    lv::Image* toggleBG = nullptr;
    lv::Toggle* toggle = nullptr; // found at set-up

    void start() override;
    void onDestroy() override;

  private:
    void UpdateColor();
    int listener_ = 0;
};

} // namespace app
