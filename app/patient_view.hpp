// PatientView: the regular view's panel that shows a target as the patient sees it: one image for
// each eye, apart by the eyes' deviation in the current gaze (diplopia.hpp), so that the student
// sees the images part and join as the gaze moves through the field.
//
// Contract
// - The panel (`panel`) is shown while the view is open and the regular view is up; the Examine
//   chooser opens it (Open, as its fade begins) and closes it (Close, once faded out). It starts
//   closed.
// - Layout: the panel keeps to the top left corner, kPanelWidth units wide (or
//   the screen's width less the margins), and as tall as kPanelHeight or the room above the eyes
//   (where the camera shows them now) allows. Where that room is less than kLowPanelHeight (a
//   phone held sideways) it lies beside the face instead, as wide as the room left of the face
//   and as tall as the screen allows (the regular interface is faded out while the view is up).
// - The target is a bar of light with a spot at its middle, drawn in `field`, a map of the
//   patient's field of view as the patient sees it (their right on the right), kFieldHalfWidth
//   degrees from the middle to either side and as many degrees per unit upwards. As in the
//   red-glass test, the right eye's image is red and the left eye's white; each carries its
//   eye's letter. Fused images show as one pink bar, as red and white seen together.
// - The gaze: a finger on the face moves it as in the regular view; a finger pressed or dragged
//   on the field sends the gaze to that place of the field (LookAt: the eyes follow a spoofed
//   screen point on the gaze plane until a finger lands elsewhere).
// - current() is the diplopia for the current gaze target and head tilt by the model in use
//   (MotilityModel::currentDeviation of both eyes, the fixing eye of the model). The view and the
//   driver's op read the same function. The seed model solves each eye's torsion by itself and
//   gives healthy eyes several degrees of cyclovergence in up- and down-gaze, which no healthy
//   patient sees: in the seed model the images are placed by the deviation and not tilted.
// - Runs in lateUpdate, after MotilityModel has posed the eyes (it sits below it in the tree).
//   Missing links leave the view closed and write nothing; no errors are raised.
#pragma once

#include "app/diplopia.hpp"
#include "engine/object.hpp"

#include <string>
#include <utility>
#include <vector>

namespace lv {
class Camera;
class Image;
class RectTransform;
class Text;
} // namespace lv

namespace app {

class GameManager;
class GazeField;
class MotilityModel;

class PatientView : public lv::Component {
  public:
    LV_COMPONENT(PatientView)

    static constexpr float kFieldHalfWidth = 40.f; // degrees from the field's middle to its side
    // Layout units.
    static constexpr float kPanelWidth = 366, kPanelHeight = 330, kLowPanelHeight = 150;
    static constexpr float kMargin = 12, kTop = 12, kBrows = 40;

    struct ImageParts {
        lv::RectTransform* rect = nullptr; // placed in the field by its anchors
        lv::Image* bar = nullptr;          // turned by the image's tilt
        lv::Image* spot = nullptr;         // the bar's middle
        lv::Text* label = nullptr;         // the eye's letter
    };

    // Links, set with the scene.
    GameManager* manager = nullptr;
    MotilityModel* motility = nullptr;
    lv::GameObject* panel = nullptr;
    GazeField* field = nullptr;
    ImageParts rightImage, leftImage;
    lv::Text* caption = nullptr;
    lv::GameObject* gazePlane = nullptr;
    lv::Camera* camera = nullptr; // shows the eyes: the panel keeps clear of them
    // The field's lines of latitude, each with its elevation in degrees: placed by the field's
    // height, hidden where they fall outside it.
    std::vector<std::pair<lv::RectTransform*, float>> latitudes;

    bool isOpen() const { return open_; }
    // Open and in the regular view: the panel is on the screen.
    bool isShown() const;
    void Open();
    void Close();

    Diplopia current() const;
    // The field's extent in degrees: half its width and half its height.
    float fieldHalfHeight() const;
    // Sends the gaze to (yaw, up) degrees (yaw towards the patient's right).
    void LookAt(float yaw, float up);
    // The caption for `d`, in the interface's language.
    std::string describe(const Diplopia& d) const;

    void start() override;
    void lateUpdate() override;

  private:
    void showPanel();
    void layOut();
    void place(ImageParts& parts, const DiplopiaImage& image, bool shown, lv::Color colour);
    bool open_ = false;
};

} // namespace app
