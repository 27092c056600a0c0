// MuscleLabels: "Label all muscles" in the muscle view. While its toggle is on, every muscle of
// both eyes carries its name in a small label, placed each frame after the camera and the muscles
// have moved: just outside its globe's outline, on the line from the globe's centre through the
// muscle, within the screen, clear of both globes and of one another (a label that cannot be
// kept clear of another is moved along, never onto a globe). The toggle goes off, and the labels
// with it, when the muscle view is left. A dot marks each muscle where it shows (the first point
// along its belly, from the insertion, that its globe does not hide), and a trail of small dots
// leads from the label to it.
//
// The labels' names are the catalogues' English muscle names (translated as shown); their boxes
// are laid out in the canvas' units. Nothing here changes the muscles or the eyes.
#pragma once

#include "engine/math.hpp"
#include "engine/object.hpp"

#include <vector>

namespace lv {
class Camera;
class RectTransform;
class Toggle;
} // namespace lv

namespace app {

class MuscleLabels : public lv::Component {
  public:
    LV_COMPONENT(MuscleLabels)
    struct Label {
        lv::GameObject* muscle = nullptr; // the muscle's collider object: the label names it
        lv::GameObject* globe = nullptr;  // the globe it belongs to (its centre)
        lv::RectTransform* box = nullptr; // the label, a child of `labels`
        lv::RectTransform* marker = nullptr; // a dot on the muscle, where it shows
        std::vector<lv::RectTransform*> trail; // smaller dots from the label to the marker
    };
    lv::Toggle* toggle = nullptr;
    lv::GameObject* labels = nullptr; // shown while the toggle is on
    std::vector<Label> entries;
    std::vector<lv::RectTransform*> keepClear; // controls and texts the labels stay off (when shown)
    float globeRadius = 0.12f;   // scene units
    lv::Vec2 labelSize{100, 40}; // layout units
    float gap = 6;               // layout units between a label and a globe's outline or another label
    float screenMargin = 8;      // layout units kept free along the screen's edges
    float markerSize = 10, trailDotSize = 4; // layout units

    void start() override;
    void lateUpdate() override;
    // Switches the labels off (the toggle with them).
    void Hide();
    bool shown() const;

    struct Disc {
        lv::Vec2 centre; // screen pixels
        float radius = 0;
    };

  private:
    void place();
    lv::Vec2 markPoint(const Label& l, const lv::Camera& cam, const Disc& d) const;
};

} // namespace app
