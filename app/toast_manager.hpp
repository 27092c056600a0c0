// ToastManager: short messages that appear at full opacity and fade out by themselves.
//
// Contract
// - One instance serves the app: at creation it registers itself in `singleton`; an instance
//   created while a live one is registered removes its whole scene object instead. Callers test
//   `singleton` before asking for a toast.
// - The toast template is an object template of the world's resources, named by `toastTemplate`.
//   Its root carries a RectTransform and a FadingGroup, and the Text that receives the message sits
//   at `messagePath` below the root (empty: on the root itself).
// - NewToast checks the template, removes the toast on screen at once (no fade), copies the
//   template under the given parent, places the copy in the anchor box of the chosen band and
//   width with zero offsets, and fades it linearly from 1 to 0 over `duration`, after which the
//   copy is removed. At most one toast exists at a time. The copy appears during the call.
// - A failed template check writes one line to the log, shows nothing and leaves the toast on
//   screen, if any, and its fade untouched. A duration of 0 or less is not guarded: the toast
//   shows for one frame.
// - `messageCRT` and `spawnedToast` refer to the last toast started. spawnedToast becomes null
//   when that copy is removed (by its fade, by the next toast, or with its parent), so it never
//   dangles; a fade whose copy went away with its parent ends quietly.
// - Runs on the frame loop's thread; the fade is a routine resumed after each frame is drawn.
#pragma once

#include "engine/object.hpp"

#include <cstdint>
#include <string>

namespace app {

class ToastManager : public lv::Component {
  public:
    LV_COMPONENT(ToastManager)
    ~ToastManager() override;

    // Anchor bands of the parent's height: bottom and top anchors.
    enum class toastVerticalPositions : std::int32_t { Top = 0, Bottom = 1, Middle = 2, Preserve = 3 };
    // Centred widths of the parent's width: left and right anchors.
    enum class toastHorizontalSize : std::int32_t {
        Full = 0,
        ThreeFourths = 1,
        Half = 2,
        OneFourth = 3,
        Preserve = 4
    };

    static inline ToastManager* singleton = nullptr;

    // Settings (the scene may override them).
    std::string toastTemplate; // name of the template in the world's resources; empty: none set
    std::string messagePath;   // child of the template's root that carries the Text; empty: the root

    // State of the last toast started.
    lv::RoutineHandle messageCRT;
    lv::GameObject* spawnedToast = nullptr;

    void NewToast(const std::string& message, lv::GameObject* parentObj, toastVerticalPositions position,
                  toastHorizontalSize stretching, float duration);

    void awake() override;
    void onDestroy() override;

  private:
    class SpawnWatch;
    lv::Routine FadeMessage(std::string message, lv::GameObject* parentObj, toastVerticalPositions position,
                            toastHorizontalSize size, float duration, lv::GameObject* copy);
    // Builds one copy of the template under `parent` and checks it; on a failed check the copy is
    // hidden and removed, one line is logged, and nullptr is returned.
    lv::GameObject* checkedCopy(lv::GameObject* parent);
    void removeSpawned();
    void releaseWatch();
    void forget(const lv::GameObject* copy);
};

} // namespace app
