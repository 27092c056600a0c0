// Examination: the regular view's "Examine" chooser and the examination views it opens.
//
// Contract
// - One Examination sits on the interface root beside the controller. The top bar's Examine
//   button opens the chooser, a small card with one entry per view of `views`; an entry opens
//   its view over the regular view, whose interface fades out while the view fades in; the view's
//   back button (Escape) fades it out again. The chooser's close button, or a tap beside its card,
//   closes the chooser.
// - The views are a table (`views`): adding one is one entry, made by the scene with its entry
//   button, its panel (a fading group, hidden while closed) and what it does when it opens and
//   closes.
// - One state at a time: closed, choosing, or one view open; and at most one fade running. A
//   request is taken only from the state it leaves, never while a fade runs, and the chooser opens
//   only from the settled regular view (GameManager::regularViewSettled, no side panel open or
//   sliding); a request refused is ignored, so every sequence of taps ends in one state. While the
//   chooser or a view is up, GameManager::examining holds and the regular view takes no requests.
// - Fades take GameManager::slideTime (a quarter of it while the system asks for less motion).
// - Frame loop thread only. Missing scene links log once and the request is ignored.
#pragma once

#include "engine/object.hpp"

#include <functional>
#include <string>
#include <vector>

namespace lv {
class Button;
class FadingGroup;
} // namespace lv

namespace app {

class GameManager;

class Examination : public lv::Component {
  public:
    LV_COMPONENT(Examination)

    struct View {
        std::string key;                 // the driver's name: "ninegaze", "hess", ...
        lv::Button* entry = nullptr;     // the chooser's button for it
        lv::FadingGroup* panel = nullptr;
        lv::Button* back = nullptr;      // the view's own back button
        std::function<void()> onOpen;    // as its fade begins
        std::function<void()> onClosed;  // when it is gone
    };
    std::vector<View> views;
    lv::FadingGroup* chooser = nullptr; // the card and the layer beside it that closes it
    lv::Button* examineButton = nullptr;
    lv::Button* chooserClose = nullptr;
    lv::Button* chooserDismiss = nullptr;

    // ---- Requests (bound to the buttons) --------------------------------------------------------
    void OpenChooser();
    void CloseChooser();
    void OpenView(const std::string& key);
    void CloseView();

    // ---- State ----------------------------------------------------------------------------------
    bool choosing() const { return choosing_; }
    // The open view's key, "" when none.
    const std::string& openView() const { return open_; }
    bool fading() const;

    void start() override;

  private:
    GameManager* manager_ = nullptr;
    bool choosing_ = false;
    std::string open_;
    lv::RoutineHandle fade_;
    View* find(const std::string& key);
    float fadeSeconds() const;
    lv::Routine FadeChooser(bool in);
    lv::Routine FadeView(View* view, bool in);
    void setRegularInterface(float alpha, bool interactable);
    void setExamining();
};

} // namespace app
