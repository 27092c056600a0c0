// GameManager: the app controller, on the interface root ("Canvas").
//
// It owns the view mode, the class-wide flags that tell both eyes where to look, the orbit of the
// main camera and the muscle drag of the muscle view, the interface panels and their slides, and
// the examination tool.
//
// Contract
// - Exactly one GameManager exists; the eyes find it by type. Instance state and the class-wide
//   flags are read and written directly, on the frame loop's thread only; no accessors, no locks.
// - The class-wide flags hold one copy for the whole program. resetClassState() gives them their
//   initial values for a screen size; the scene builder calls it, and tests start from it.
// - Creation (awake): the muscle overlay materials get the render queue just below the eyes'.
// - Start-up (start): 30 frames per second, the simulated gaze target at the screen centre, the
//   interface found by its exact names below this object (a missing object writes one log line
//   and the operations that need it skip it), the joystick area measured, and on screens narrower
//   than 3:2 the camera moved back by one unit.
// - Frame step (update): the pupil-view tool's sideways limit, or in the muscle view the muscle
//   drag or the camera orbit. Late step: the gaze is handed to the finger once a touch in the
//   regular view began on nothing that holds it.
// - Touch handlers and requests are bound by the scene to gestures and controls; the controller
//   never calls them itself. Side-panel slides are resumable routines that resume after each
//   frame is drawn; at most one runs (slideCRT), a new request stops the running one.
// - View requests start two routines side by side: a view transition (skin fade and material
//   swap, model swap, camera orbit and zoom limits, backdrop stretch, pupils, blinking) and the
//   interface animation (ExpandGUI / ContractGUI: scales of the interface and the mode panels,
//   light blends). Neither keeps a handle; once started each runs to its end. Requests are not
//   refused while another view is up or a transition runs.
// - Tools: at most one tool is referenced; it is spawned from a template under the main camera.
//   The joystick maps its knob's place in the joystick area onto the whole screen.
// - VersionCheck fetches the version file from the distribution server and polls it once per
//   frame; nothing in the app starts it. Download hands the platform's package link to the URL
//   opener. Both URLs are made from the distributionServer setting alone, which must be an https
//   address with a plain host (lv::httpsOrigin). A check that fails hides the whole update notice.
// - A missing piece of the scene (template, material resource, camera, head, panel) writes one
//   log line and the step that needs it is skipped; a failed version request is logged.
//
// Definitions by concern: game_manager.cpp (class state), game_manager/startup.cpp (creation,
// start-up), game_manager/frame.cpp (frame step, orbit, drag, late step),
// game_manager/touch.cpp (touch handlers, slider use), game_manager/panels.cpp (side panels),
// game_manager/views.cpp (view requests, interface animation, credits, view transitions),
// game_manager/tools.cpp (tools, joystick), game_manager/version.cpp (version check, download).
#pragma once

#include "app/view_constants.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/physics.hpp"
#include "engine/services.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lv {
class Animator;
class Button;
class Camera;
class FadingGroup;
class PinchZoom;
class RectTransform;
class SkinnedMeshRenderer;
class TouchDrag;
struct Material;
struct Finger;
} // namespace lv

namespace app {

class MuscleCard;
class MuscleLabels;

class Eye;

class GameManager : public lv::Component {
  public:
    LV_COMPONENT(GameManager)

    enum class gameMode : std::int32_t { Regular = 0, MuscleView = 1, Pupils = 2 };

    // ---- Shared view state ----------------------------------------------------------------------
    gameMode currentMode = gameMode::Regular;
    bool animating = false;                  // a view transition runs
    lv::GameObject* tool = nullptr;          // the examination tool that is present
    // The regular view's occluder while the cover test shows it (CoverTest): while a finger
    // holds it the eyes keep their gaze, as a patient keeps fixing while the examiner covers.
    lv::TouchDrag* occluderDrag = nullptr;
    Eye* rightEye = nullptr;                 // set with the scene
    Eye* leftEye = nullptr;                  // set with the scene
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

    // ---- Tunables -------------------------------------------------------------------------------
    float cameraPanAmount = 0.25f; // world units: camera shift when a side panel is revealed
    float slideTime = 0.5f;        // seconds: a slide, and each phase of expand/contract
    float transitionTime = 1;      // seconds: each view transition
    float lerpDistance = kEyePanelWidth; // fraction of the parent's width: interface shift
    float minimumMuscleZoom = 3;
    float defaultZoom = 10;
    // The regular view's pinch: from the start-up zoom (the camera's distance) in towards the
    // eyes until they look this many times as large; a double tap glides back to the start.
    float maximumRegularMagnification = 2.5f;
    float doubleTapTime = 0.35f;     // seconds between the two taps
    float doubleTapDistance = 40;    // CSS pixels between the two taps
    float zoomResetTime = 0.3f;      // seconds: the glide back to the start-up zoom
    // The pupil view narrows the main camera's field of view until a box of this width and
    // height (scene units, at the eyes' distance from the camera) around the eyes fills the
    // screen: width-bound upright, height-bound in landscape. The box is wide enough for the
    // torch to light one eye at a time and tall enough for it to start in the lower part of the
    // screen, within a thumb's reach; the regular view's field of view comes back on leaving.
    lv::Vec2 pupilViewFrame{1.4f, 2.0f};
    float topDeadzone = 0.05f;             // orbit pitch within +-(90 - 90 * topDeadzone)
    float sideDeadzone = 0.2f;             // orbit yaw within +-(180 - 180 * sideDeadzone)
    // The first orbit law (a rate per accumulated pixel, decaying 0.999 per frame) spun the head
    // to its limit at a short swipe and took 23 s to halve; it is no longer read. The two values
    // stay for scenes and tools that set or show them.
    float swipeScalingFactor = 1;          // degrees per pixel per second
    float velocitySlowdownFactor = 0.999f; // per frame, not scaled by the frame time
    // The orbit follows its finger: degrees per reference pixel of the gesture layer (so a
    // swipe of the same length turns the head as far on a phone as on a tablet). Released while
    // moving, it coasts at the finger's last speed, slowing with this time constant (seconds),
    // and stops below orbitStopSpeed (degrees per second).
    float orbitDegreesPerPixel = 0.18f;
    float orbitCoastTime = 0.08f;
    float orbitStopSpeed = 2;
    // A muscle drag changes the contraction by this much per CSS pixel that the finger travels
    // along the muscle's line on the screen (towards its origin pulls, away stretches): 40 pixels
    // change it by 0.3, a full pull after about 130. A muscle seen nearly end-on
    // (its line shorter on the screen than muscleDragShortestLine of its length) answers less.
    float muscleDragPerPixel = 0.0075f;
    float muscleDragShortestLine = 0.15f;
    float version = 1;
    bool enterprise = true; // read by no operation
    // Scheme and host of the web server that holds the published builds; must be https.
    std::string distributionServer = "https://downloads.lorvane.app";

    // ---- Mode and activity ----------------------------------------------------------------------
    bool notCentered = false;   // a side panel is revealed
    lv::RoutineHandle slideCRT; // the running SlideOut or SlideIn
    bool usingSlider = false;   // until 0.1 s after StopUsingSlider
    // The view change under way: its transition and its interface animation (none when idle).
    // A view request is taken only when neither runs, so every sequence of requests ends in one
    // view; a request that comes while they run is ignored.
    lv::RoutineHandle viewTransitionCRT, viewInterfaceCRT;
    bool guiExpanded = false; // the regular interface is blown up (a mode view, or HideGUI)
    // A view transition or its interface animation runs.
    bool changingView() const;
    // An examination view or its chooser is up or on its way (Examination sets it): the regular
    // view is then not settled, so no panel slides and no mode view opens.
    bool examining = false;
    // The regular view with its interface in place and no view change under way: where the side
    // panels move and a mode view (or an examination view) can be entered.
    bool regularViewSettled() const;
    // The camera's distance in the regular view at start-up: defaultZoom, and one unit more on a
    // screen narrower than 3:2. The pinch moves in from it (maximumRegularMagnification), a double
    // tap comes back to it; leaving a view brings the camera back to the zoom the user chose.
    float regularZoom = 10;

    // ---- Interface found at start-up ------------------------------------------------------------
    lv::FadingGroup* creditsScreen = nullptr;
    lv::RectTransform* lerpTargets = nullptr;
    lv::FadingGroup* regularPanel = nullptr;
    lv::RectTransform* topBar = nullptr;
    lv::RectTransform* bottomBar = nullptr;
    lv::RectTransform* gradient = nullptr;
    lv::Button* leftEyeButton = nullptr;
    lv::Button* rightEyeButton = nullptr;
    lv::Button* recenterButton = nullptr;
    lv::GameObject* backButton = nullptr;
    lv::GameObject* leftBackArrow = nullptr;
    lv::GameObject* rightBackArrow = nullptr;
    lv::GameObject* pupilPanel = nullptr;
    lv::GameObject* musclePanel = nullptr;
    MuscleCard* muscleCard = nullptr; // on the muscle panel: names a tapped muscle
    MuscleLabels* muscleLabels = nullptr; // on the muscle panel: labels every muscle at once
    lv::RectTransform* joystick = nullptr;
    lv::Vec2 topBarStartingMin, topBarStartingMax; // anchors, fractions of the parent
    lv::Vec2 bottomBarStartingMin, bottomBarStartingMax;
    lv::Vec2 joystickMin, joystickMax;                  // screen pixels
    std::int32_t joystickWidth = 0, joystickHeight = 0; // whole pixels
    // The screen size the joystick area was measured for; a new size (a device turned) measures
    // it again at the next frame step.
    int joystickScreenWidth = 0, joystickScreenHeight = 0;

    // ---- Set only by the scene ------------------------------------------------------------------
    lv::GameObject* reflectionDots = nullptr;
    lv::GameObject* regularEyeParent = nullptr;
    lv::GameObject* muscleViewParent = nullptr;
    lv::Animator* zoomAnimator = nullptr;              // boolean parameter "Stopped"
    lv::Vec3 flashlightStartingPos, paddleStartingPos; // camera-local
    std::shared_ptr<lv::Material> eyeMaterial;
    std::vector<std::shared_ptr<lv::Material>> muscleHighlightingMaterials;
    std::vector<std::shared_ptr<lv::Material>> muscleDarkeningMaterials;

    // ---- Touch and drag -------------------------------------------------------------------------
    lv::Vec2 lastFingerPos;             // screen point of the last touch-down
    float xVelocity = 0, yVelocity = 0; // accumulated finger movement, pixels
    bool overDraggableMuscle = false;
    std::optional<lv::RaycastHit> hit; // the touch-down ray cast
    bool moveJoystick = false;
    // Which finger (pointer id) holds each drag: a muscle, the orbit, the joystick knob. Each
    // touch is classified when its own finger goes down; other fingers never feed or end it.
    std::optional<int> dragFinger, orbitFinger, joystickFinger;
    lv::Vec2 orbitVelocity;   // degrees per second: (pitch, yaw)
    lv::Vec2 orbitFingerStep; // pixels the orbit finger moved in this frame, not yet turned
    lv::Vec2 dragFingerStep;  // pixels the muscle's finger moved since the last drag step

    // ---- Lifecycle ------------------------------------------------------------------------------
    void awake() override;      // creation
    void start() override;      // start-up
    void update() override;     // frame step
    void lateUpdate() override; // late step

    // ---- Touch entry points (bound by the scene) ------------------------------------------------
    void OnTapStart(const lv::Finger& finger);
    void OnTapStop(const lv::Finger& finger);
    void OnFingerSwipe(const lv::Finger& finger);
    void FingerHoldStart(const lv::Finger& finger);
    void FingerHoldStop(const lv::Finger& finger);
    void StartUsingSlider();
    void StopUsingSlider();
    void DelayedSliderStop();
    // A short tap (the gesture layer's): two on empty space in the regular view, close in time
    // and place, reset the zoom. A touch that a second finger joined (a pinch) taps nothing.
    void OnTap(const lv::Finger& finger);
    // The regular view's zoom back to where it started, over zoomResetTime.
    void ResetZoom();
    // The zoom the user chose in the regular view (kept while another view is up, so that coming
    // back returns to it).
    float chosenZoom() const { return chosenZoom_; }

    // ---- Side panels (bound by the scene) -------------------------------------------------------
    void LeftSwipe();
    void RightSwipe();
    void ToggleLeftEyeSettings();
    void ToggleRightEyeSettings();
    void ReturnToCenter();
    void RevealLeftEyeSettings();
    void RevealRightEyeSettings();
    void RecenterCamera();

    // ---- Interface animation, credits and view requests (bound by the scene) --------------------
    void HideGUI();
    void ShowGUI();
    void ChangeToMuscleView();
    void ChangeToFlashlightMode();
    void OpenCreditsScreen();
    void CloseCreditsScreen();

    // ---- Presentation (bound by the scene) ------------------------------------------------------
    // For a projector: entered from the settled regular view, the regular interface grows out of
    // view as HideGUI makes it, the camera moves in until the eyes look presentationMagnification
    // times as large, and the presentation bar (presentationBar) takes the back button's place.
    // Leaving contracts the interface and brings back the zoom that was chosen before. The gaze
    // still follows a finger. Each request is taken only from the state it leaves and never while
    // a view change runs, as the other views' requests.
    bool presenting = false;
    lv::GameObject* presentationBar = nullptr; // set by the scene
    float presentationMagnification = 2.2f;
    void EnterPresentation();
    void LeavePresentation();
    // The simulated gaze target (the finger's stand-in) moved to a screen point, clamped to the
    // screen: what the presentation's keys aim the eyes with.
    void LookAtScreenPoint(lv::Vec2 point);
    // The screen point that puts the leading eye's line of sight at `yaw` degrees towards the
    // patient's right and `up` degrees upwards (through the gaze plane); the centre when the scene
    // lacks the camera, the plane or the eyes.
    lv::Vec2 ScreenPointForGaze(float yaw, float up) const;

    // ---- Examination tools and joystick (bound by the scene) ------------------------------------
    void ToggleFlashlight();
    void SpawnFlashlight();
    void SpawnPaddle();
    void StartJoystickTracking(const lv::Finger& finger);
    void JoystickTracking(const lv::Finger& finger);
    void StopJoystickTracking(const lv::Finger& finger);

    // ---- Version check and download -------------------------------------------------------------
    // Starts VersionCheck; the app itself never calls it (a distribution's scene may).
    void StartVersionCheck();
    void Download();
    // The URLs both are made from; empty when distributionServer is not an https address.
    std::string VersionFileUrl() const;
    std::string PackageUrl(lv::PlatformKind platform) const;

    // The bars' places: on screen as measured at start-up, hidden just past the screen's edge.
    struct Anchors {
        lv::Vec2 min, max;
    };
    Anchors topBarShown() const { return {topBarStartingMin, topBarStartingMax}; }
    Anchors topBarHidden() const;
    Anchors bottomBarShown() const { return {bottomBarStartingMin, bottomBarStartingMax}; }
    Anchors bottomBarHidden() const;

  private:
    float chosenZoom_ = 10;
    double lastTapTime_ = -1;   // frame time of the last short tap on empty space, -1 for none
    lv::Vec2 lastTapAt_;
    bool multiTouch_ = false;   // a second finger joined the current touch
    lv::RoutineHandle zoomResetCRT;
    // The regular view's pinch range around the start-up zoom.
    void openRegularZoomRange();
    lv::Routine ZoomBack();
    lv::Routine SlideOut(bool goingRight);
    lv::Routine SlideIn();
    std::optional<float> zoomBeforePresentation_; // set while presenting or leaving it
    lv::Routine ExpandGUI(gameMode mode);
    lv::Routine ContractGUI();
    lv::Routine TransitionToMuscleView();
    lv::Routine TransitionFromMuscleView();
    lv::Routine TransitionToPupilView();
    lv::Routine TransitionFromPupilView();
    lv::Routine VersionCheck();
    // Starts `r` as the one slide routine, stopping the running one first; refused (and `r`
    // dropped) unless the plain regular view is up.
    void startSlide(lv::Routine r);
    void measureJoystickArea();
    // a = clamp01((now - start) / slideTime); 1 for a slide time of 0.
    float slideFraction(double start) const;
    lv::Vec2 screenCentre() const;

    void clampToolSideways();
    void dragMuscle();
    void orbit();
    // Fingers down other than `id`, after this frame's events.
    int otherFingersDown(int id) const;
    void classifyTouch(const lv::Finger& finger);
    bool creditsOpen() const;

    // View transition pieces (views.cpp).
    // t = (now - start) / transitionTime; 1 for a transition time of 0.
    float transitionFraction(double start) const;
    // slideTime and transitionTime as they run now: shorter while the system asks for less motion.
    float slideSeconds() const;
    float transitionSeconds() const;
    void setGradientScale(lv::Vec3 s);
    void setHeadMaterial(const char* resourceName);
    void setHeadAlpha(float alpha);
    static float pupilOf(const Eye* e);
    static void setPupil(Eye* e, float weight);
    void setEyesBlink(bool on);
    void setOrbit(lv::Vec3 pivotEuler);
    // Blends the main camera between the regular view's field of view (0) and the pupil view's
    // framing (1); the regular values are kept at the first call.
    void framePupilView(float amount);
    bool regularFovKept_ = false;
    float regularFov_ = 0, regularMinHorizontalFov_ = 0;
    lv::PinchZoom* pinchZoom() const;
    void lerpLights(const std::string& from, const std::string& to);
    // The simulated gaze target at the screen centre, each half in whole pixels.
    void centreSpoofTarget();

    void spawnTool(const char* templateName, lv::Vec3 at);

    // Muscle colliders' tag and the layer the eyes' gaze ray hits.
    lv::Camera* mainCamera() const;
};

} // namespace app
