// GameManager: the app controller. For now it holds the view state shared with the eyes and the
// other components: the current view, whether a view transition runs, the examination tool, the
// links to both eyes and the head, and the class-wide flags that steer the gaze.
//
// Contract
// - Exactly one GameManager exists, on the interface root; the eyes find it by type.
// - The instance state and the class-wide flags are read and written directly, on the frame
//   loop's thread only; no accessors, no locks.
// - The class-wide flags hold one copy for the whole program. resetClassState() gives them their
//   initial values for a screen size; the scene builder calls it, and tests start from it.
#pragma once

#include "engine/math.hpp"
#include "engine/object.hpp"

#include <cstdint>

namespace lv {
class SkinnedMeshRenderer;
}

namespace app {

class Eye;

class GameManager : public lv::Component {
public:
    LV_COMPONENT(GameManager)

    enum class gameMode : std::int32_t { Regular = 0, MuscleView = 1, Pupils = 2 };

    gameMode currentMode = gameMode::Regular;
    bool animating = false;              // a view transition runs
    lv::GameObject* tool = nullptr;      // the examination tool that is present
    Eye* rightEye = nullptr;             // set with the scene
    Eye* leftEye = nullptr;              // set with the scene
    lv::SkinnedMeshRenderer* head = nullptr; // the head mesh; its parent is what breathing moves

    // Class-wide flags (initial values for a 1920 x 1080 screen until resetClassState runs).
    static inline bool holdingFinger = false;
    static inline bool overUISelectable = false;
    static inline bool overSlider = false;
    static inline bool spoofEyeLooking = true;
    static inline lv::Vec2 eyeSpoofPosition{960, 540}; // screen pixels, origin lower left

    // Class initialisation: spoofEyeLooking true, the other flags false, eyeSpoofPosition the
    // screen centre with each half taken in whole pixels.
    static void resetClassState(int screenWidth, int screenHeight);
};

} // namespace app
