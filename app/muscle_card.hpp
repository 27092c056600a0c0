// MuscleCard: the card of the muscle view that names the muscle a finger tapped: its name, the
// cranial nerve that supplies it, and its primary, secondary and tertiary actions (from the
// primary position). The card sits where it leaves the eyes in view; a tap on empty space or its
// close control hides it, and so does leaving the muscle view.
#pragma once

#include "app/eye.hpp"
#include "engine/object.hpp"

#include <optional>

namespace lv {
class Text;
} // namespace lv

namespace app {

// What a student learns first about one extraocular muscle; every text is English (the
// catalogues translate it). An action the muscle does not have is "none".
struct MuscleFacts {
    const char* name;
    const char* nerve;
    const char* primary;
    const char* secondary;
    const char* tertiary;
};
// Null for a muscle without a card (the levator).
const MuscleFacts* muscleFacts(eyeMuscles m);

class MuscleCard : public lv::Component {
  public:
    LV_COMPONENT(MuscleCard)
    lv::GameObject* card = nullptr; // shown while a muscle is named
    lv::Text* title = nullptr;
    lv::Text* body = nullptr;

    void awake() override { Hide(); }
    void Show(eyeMuscles m);
    void Hide();
    std::optional<eyeMuscles> shown() const { return shown_; }

  private:
    std::optional<eyeMuscles> shown_;
};

} // namespace app
