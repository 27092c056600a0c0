// SliderCaption: the words above one of an eye panel's muscle sliders, kept in step with the
// slider every frame. A contraction slider says which way the muscle works and how far ("pull
// 40 %", "relax 25 %", "at rest": negative contractions pull); a strength slider says how strong
// the muscle is ("full", "weak, 60 %") and, while a palsy holds it, which palsy that is ("Held at
// 0 % by CN VI"). The text changes only when its words change.
#pragma once

#include "app/eye.hpp"
#include "engine/object.hpp"

#include <string>

namespace lv {
class Slider;
class Text;
} // namespace lv

namespace app {

class SliderCaption : public lv::Component {
  public:
    LV_COMPONENT(SliderCaption)
    enum class Kind { Contraction, Strength };
    Kind kind = Kind::Contraction;
    lv::Slider* slider = nullptr;
    lv::Text* text = nullptr;
    Eye* eye = nullptr; // whose palsy toggles may hold a strength slider
    eyeMuscles muscle = eyeMuscles::Null;

    void awake() override { refresh(); }
    void update() override { refresh(); }
    // The words for the slider's value now.
    std::string caption() const;

  private:
    void refresh();
    // The short name of the palsy switched on that holds this muscle's strength, empty for none.
    std::string holdingPalsy() const;
};

// The panels' names of a muscle ("Medial rectus") and of a palsy toggle ("CN VI: abducens
// palsy"); catalogue keys.
const char* muscleLabel(eyeMuscles m);
const char* palsyLabel(cranialNerves n);

// The short name of a palsy ("CN VI", "CN III, partial").
std::string palsyShortName(cranialNerves n);

} // namespace app
