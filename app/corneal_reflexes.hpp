// CornealReflexes: where a light shows on each cornea (the first Purkinje image), and the bedside
// reading of the squint angle from it (the corneal light reflex test after Hirschberg).
//
// Contract
// - Optics, first order: the front of the cornea is a convex mirror of radius corneaRadius
//   centred on the cornea's centre of curvature C. A light at L has its virtual image on the line
//   from C towards L, at the mirror's image distance behind the surface (about half the radius
//   for a distant light). The viewer (the main camera) sees the image along the line from the
//   camera through it; the reflex is drawn where that line crosses the cornea, a hair in front.
// - The eye's line of sight (what Eye turns towards the target) passes through the pupil's
//   centre; the cornea's axis lies angleKappa degrees temporal of it, so that on an eye fixing
//   the light the reflex sits just nasal of the pupil's centre, as in most people.
// - The light is the viewer's own (the camera's position) in the regular view and the
//   examination tool in the pupil view while one is present; in the muscle view there is none.
//   The regular view's dots are `viewerDots` (their parent is shown and hidden by the view
//   transitions); `torchDots` are shown only while the tool lights the eyes.
// - Decentration: the reflex's offset from the pupil's centre as the viewer sees it, in
//   millimetres, horizontal positive temporal, vertical positive up. The estimate compares the
//   eye whose reflex lies further from its pupil's centre (the deviating eye) with the other
//   (the fixing eye), at the linear rule of this eye: a turn of one radian moves the pupil's
//   centre across the reflex by the distance between the pupil and the cornea's centre of
//   curvature, so a millimetre stands for 180 / (pi x that distance in mm) degrees (some 8.7
//   degrees with this eye's cornea; the bedside rule says 7, photographs of real eyes 11 to 12).
//   A reflex temporal on the deviating eye reads as an esotropia, nasal as an exotropia, below
//   as a hypertropia, above as a hypotropia.
// - The readout (a toggle, a box and its text, all optional) is off at start; while on, the text shows
//   both decentrations and the estimate, renewed every frame.
// - Runs in lateUpdate, after the eyes have turned and posed their lids. Missing links (an eye,
//   the camera, a pupil reference) leave the reflexes hidden; no errors are raised.
#pragma once

#include "engine/math.hpp"
#include "engine/object.hpp"

#include <array>
#include <string>

namespace lv {
class Text;
class Toggle;
} // namespace lv

namespace app {

class Eye;
class GameManager;

class CornealReflexes : public lv::Component {
  public:
    LV_COMPONENT(CornealReflexes)

    // Links, set with the scene.
    Eye* rightEye = nullptr;
    Eye* leftEye = nullptr;
    GameManager* manager = nullptr;
    std::array<lv::GameObject*, 2> viewerDots{}; // right eye, left eye
    std::array<lv::GameObject*, 2> torchDots{};  // right eye, left eye
    std::array<lv::Toggle*, 2> readoutToggles{}; // one on each eye's panel, kept alike
    lv::GameObject* readout = nullptr; // shown while the toggles are on
    lv::Text* readoutText = nullptr;   // inside it

    // The cornea, in the eye's own frame (scene units; the eye looks along +z).
    float corneaRadius = 0.0914f; // of curvature of its front surface
    float corneaApexZ = 0.127f;   // the apex on the eye's axis
    float angleKappa = 3.5f;  // degrees, cornea's axis temporal of the line of sight
    float unitsPerMm = 0.01f; // scene units in a millimetre
    float dotLift = 0.0015f;  // how far in front of the cornea a reflex dot is drawn

    enum class Light { None, Viewer, Torch };
    struct Reading {
        bool valid = false;
        lv::Vec3 image;        // the Purkinje image (world)
        lv::Vec3 reflex;       // where it is drawn on the cornea (world)
        lv::Vec2 decentration; // mm: temporal +, up +
        float degreesPerMm = 0; // this eye's linear rule
    };
    struct Estimate {
        bool valid = false;
        bool deviatingRight = true;
        float horizontal = 0; // degrees, esotropia +, exotropia -
        float vertical = 0;   // degrees of the deviating eye, hypertropia +, hypotropia -
        float degreesPerMm = 0;
    };

    // What the last lateUpdate found.
    Light light = Light::None;
    std::array<Reading, 2> readings{}; // right eye, left eye
    Estimate estimate;
    bool readoutShown() const;

    // The reading for one eye with a light at `lamp` and the viewer at `viewer` (world).
    Reading Read(const Eye& eye, lv::Vec3 lamp, lv::Vec3 viewer) const;
    // The estimate from the two eyes' readings.
    Estimate Estimated(const Reading& right, const Reading& left) const;
    // The readout's text for the last readings.
    std::string ReadoutText() const;

    void start() override;
    void lateUpdate() override;
    // Switches the readout, as either panel's toggle does.
    void ShowReadout(bool on);

  private:
    bool readoutShown_ = false;
    bool syncing_ = false;
    void show(lv::GameObject* dot, bool on, lv::Vec3 at);
};

} // namespace app
