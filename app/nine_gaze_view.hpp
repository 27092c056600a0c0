// NineGazeView: the nine diagnostic positions of gaze at a glance, as the examiner sees the
// patient (the patient's right on the viewer's left, up at the top).
//
// Contract
// - Nine tiles, in the order of kNinePositions (gaze_charts.hpp), each a button with a picture of
//   the patient's eye region with the eyes in that position and a label with the non-fixing
//   eye's deviation there: horizontal and vertical in prism dioptres, torsion in degrees, the
//   numbers of measureNineGaze (the driver's `ninegaze`). The heading names the fixing eye.
// - The pictures are drawn once per change and then shown: while the view's panel is active, the
//   late step compares what the pictures depend on (the model, the fixing eye, the head roll, both
//   eyes' strengths and pupils, the tiles' size in pixels) with what they were last built for;
//   on a change, and when the view opens, it measures again, rewrites the labels and asks the
//   renderer for nine scene captures into one texture (lv::SceneCaptures), each capture posing
//   both eyes and their lids for its tile (Eye::PoseForPicture) and the last one putting them back. Without a renderer the
//   labels still follow; the pictures stay blank.
// - Tapping a tile sends the live eyes there: the gaze target is held at the screen point where
//   the leading eye looks in that direction (GameManager::eyeSpoofPosition), as far as the gaze
//   following reaches (its limits trim the oblique corners).
// - Frame loop thread only; a missing link logs once and the step that needs it is skipped.
#pragma once

#include "app/gaze_charts.hpp"
#include "engine/object.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lv {
class Button;
class Camera;
class Image;
class RectTransform;
class Text;
struct Services;
struct Texture;
} // namespace lv

namespace app {

class MotilityModel;

class NineGazeView : public lv::Component {
  public:
    LV_COMPONENT(NineGazeView)

    struct Tile {
        lv::Button* button = nullptr;
        lv::Image* picture = nullptr;
        lv::Text* label = nullptr;
    };
    std::array<Tile, 9> tiles{}; // in the order of kNinePositions
    lv::Text* heading = nullptr;
    // The tiles' grid: placed by the late step for the screen (above the eyes on an upright or
    // wide screen, at most kGridWidth units wide; in a column on the left of a low one).
    lv::RectTransform* grid = nullptr;
    static constexpr float kGridWidth = 620, kGridTop = 92, kLowColumn = 0.42f;
    static constexpr float kGridBottom = 0.56f; // fraction of the screen's height: above the eyes
    static constexpr float kLowScreen = 520;    // layout units: lower screens take the column
    MotilityModel* model = nullptr;
    lv::Camera* camera = nullptr; // the pictures' camera: a camera that does not render itself
    // The eye region each picture frames, in interocular distances: at least this wide and tall.
    float frameWidth = 2.6f, frameHeight = 0.9f;

    // Builds again at the next late step whatever changed (the view opening: a lost graphics
    // context took the pictures with it).
    void Invalidate() { built_.reset(); }
    // Sends the live eyes to tile `index`'s gaze.
    void LookAt(size_t index);
    // What the tiles show now (empty before the first build).
    const std::optional<NineGaze>& measured() const { return measured_; }
    // Builds so far: each measured the positions again and asked for new pictures.
    uint64_t builds() const { return builds_; }
    // The label's text for a deviation.
    static std::string labelFor(const Deviation& d, const lv::Services& services);

    void start() override;
    void lateUpdate() override;

  private:
    struct Inputs {
        int model = -1, fixing = -1;
        float headRoll = 0;
        std::array<float, 16> eyes{}; // strengths (7) and pupil of each eye
        int tileWidth = 0, tileHeight = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputsNow() const;
    void placeGrid();
    void build(const Inputs& in);
    void requestPictures(const Inputs& in);
    std::optional<Inputs> built_;
    std::optional<NineGaze> measured_;
    std::shared_ptr<lv::Texture> texture_;
    uint64_t builds_ = 0;
    // The live eyes' rotations while the pictures are drawn.
    bool held_ = false;
    lv::Quat heldRight_, heldLeft_;
};

} // namespace app
