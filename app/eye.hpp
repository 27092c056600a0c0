// Eye: one eye's extraocular muscles, its rotation solver, gaze following and palsies.
//
// Contract
// - One Eye sits on each eyeball joint object. Its rest orientation is the identity world
//   rotation; RotateEye overwrites the joint's world rotation.
// - Contraction c of a muscle lies in [-1, 1]: negative pulls, positive is stretched by the
//   antagonist, 0 is rest. Strength s in [0, 1] bounds c to [-s, 1]. After SetMuscleContraction the
//   two muscles of a pair hold opposite values, and the contraction sliders show both; the sliders'
//   listeners re-enter SetMuscleContraction, so a pair settles within the limits of both muscles.
//   A contraction or strength that is not a number is ignored: the model never holds NaN.
// - The solver links muscles and orientation both ways: CalculateContractness finds three pair
//   contractions for a gaze (a healthy-eye search that ignores strengths); RotateEye turns the
//   eyeball from the stored contractions plus the overreaction offsets of weakened pairs, its
//   line of sight kept within the orbit's mechanical range (ocular_motility.hpp).
// - With the clinical model chosen (MotilityModel), gaze following hands the gaze to the
//   motility model, which poses both eyes after the frame steps (ApplyClinicalPose): each stores
//   its innervation as contractions (a pair's first muscle gets the antagonist's innervation
//   minus its own, within the strengths) and, in the regular view, takes its pose.
//   Turning axes are read from the muscle reference objects (musclesObjs) when used; those
//   objects must not turn with the eyeball.
// - Set-up (start, once before the first frame): links, lid opened, panel listeners attached,
//   horizontal rotation table filled, pupil-reflex switches made (all off), blink clock set
//   (right eye: the review effects found and the breathing of the head started). Frame step
//   (update): muscle drag and snap-back, gaze following (not while a finger holds one of the
//   eye's contraction sliders: the slider then drives the muscle, and in the regular view the eye
//   turns with it), then the presentation steps: the pupil
//   reflex (pupil view, not while a view transition runs), the muscle highlighting (muscle view),
//   the blink clock (right eye) and last the lid pose.
// - The lid follows the levator every frame: a closure of 30 x clamp01(1 + clamp(c, -s, 0))
//   degrees about its x axis, 0 when forceEyelidOpen. On top of it the lid rides with the eye's
//   vertical rotation (read from the eyeball's current rotation, whatever turned it): an open lid
//   turns upperLidGazeGainUp or -Down degrees per degree of gaze, a share that fades to nothing as the
//   closure reaches 30, so a closed lid is closed in every gaze. The lower lid (lowerEyelid, when
//   set) rises lowerLidBlinkFollow times the closure and rides lowerLidGazeGain times the gaze. Blinks and winks are routines that sweep the levator's
//   contraction from -1 to 0 and back; each eye runs at most one (previousRoutine). The right eye
//   owns the blink clock, serves the wink requested through performWink, and runs the breathing
//   of the head's parent object for as long as it lives.
// - Muscle view (eye/muscle_view.cpp): every frame of that view the three muscle models
//   (detailedModel and its two overlays) take blend shapes 0-5 from the contractions, a stretched
//   muscle's darkening overlay slot turns opaque with its stretch, and a pulling muscle's highlight
//   slot flashes (a triangle wave of period 2 x muscleFlashTime, peak |goal|, not clamped). Outside
//   that view the models, colours and goals keep their last values. The overlays' colours are
//   read at set-up from their slot 3, which gives each overlay its own material instances. The
//   muscle model's globe (muscleViewGlobe) turns as the eyeball would for the same contractions.
// - The pupil size is blend shape 0 of eyeRenderer: 0 smallest, 40 regular, 80 wide. In the pupil
//   view each eye sets both pupils from the tool's distance to its own pupil (direct and
//   consensual reflex), within flashlightRadius, unless its pupil-reflex switches say otherwise.
//   A light within reach of both sensing eyes is decided by the nearer one.
// - The panel's slider and toggle listeners, attached at set-up and never removed, call into this
//   eye; the panel lives as long as the scene, and so does the eye.
// - Without a GameManager in the scene the set-up writes one log line and the frame step does
//   nothing.
// - Errors: RotatePartially with a pair number other than 0, 1, 2 throws std::logic_error. A
//   missing muscle reference object writes one log line (once per eye) and the solver skips its
//   work. Reading a muscle that a map does not hold throws std::out_of_range (a scene fault).
//   A missing lid, pupil reference, pupil-reflex switch, review effect, left eye, head or blink
//   button writes one log line and the step that needs it is skipped.
// - syncedRotation and performWink are class-wide: one copy shared by both eyes.
// - Everything runs on the frame loop's thread; listeners run inside the toolkit's dispatch.
//
// Definitions, by concern: eye/muscles.cpp (vocabulary, defaults, accessors), eye/solver.cpp,
// eye/gaze.cpp (frame step, FollowMouse), eye/palsies.cpp, eye/setup.cpp (set-up, listeners),
// eye/pupils.cpp (pupil reflex), eye/lids.cpp (lid pose, blinks, wink, breathing),
// eye/muscle_view.cpp (muscle models and their highlighting).
#pragma once

#include "engine/camera.hpp"
#include "engine/keyed_map.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lv {
class ParticleSystem;
class SkinnedMeshRenderer;
class Toggle;
} // namespace lv

namespace app {

class GameManager;
class MotilityModel;
struct BinocularResult;
struct EyePose;

// ---- Vocabulary ---------------------------------------------------------------------------------

// The muscles of one eye. The three antagonist pairs are numbered 0 (horizontal recti),
// 1 (vertical recti) and 2 (obliques) by the solver.
enum class eyeMuscles : std::int32_t {
    MedialRectus = 0,
    LateralRectus = 1,
    SuperiorRectus = 2,
    InferiorRectus = 3,
    SuperiorOblique = 4,
    InferiorOblique = 5,
    Levator = 6,
    Null = 7, // never used as a key
};

// One constant per palsy that the panels offer; CNII affects the pupil reflex only.
enum class cranialNerves : std::int32_t {
    CNII = 0,
    CNIIIFullNoPup = 1,
    CNIIIFullPup = 2,
    CNIIIPartialNoPup = 3,
    CNIIIPartialPup = 4,
    CNIV = 5,
    CNVI = 6,
};

// Exact enumeration names ("MedialRectus", "CNIV"); parsing is an exact, case-sensitive match.
std::string_view toString(eyeMuscles m);
std::string_view toString(cranialNerves n);
std::optional<eyeMuscles> parseEyeMuscle(std::string_view name);
std::optional<cranialNerves> parseCranialNerve(std::string_view name);

// Maps keyed by muscle that the scene fills as parallel key and value lists (KeyedMap::load).
using MuscleFloatPair = lv::KeyedMap<eyeMuscles, float>;
using MuscleObjectPair = lv::KeyedMap<eyeMuscles, lv::GameObject*>;

// ---- The component ------------------------------------------------------------------------------

class Eye : public lv::Component {
  public:
    LV_COMPONENT(Eye)
    Eye();

    // ---- Identity and links ---------------------------------------------------------------------
    bool isRightEye = true;
    bool useSyncedRotation = false;
    Eye* otherEye = nullptr;             // set-up
    GameManager* menuScript = nullptr;   // set-up: the controller, found by type
    MotilityModel* motility = nullptr;   // set-up: found by type; none means the seed model
    lv::Camera* raycastCamera = nullptr; // set-up: the camera of "Raycast Camera"
    bool debug = false;
    static inline bool performWink = false;

    // ---- Muscle state ---------------------------------------------------------------------------
    MuscleFloatPair contractions;
    MuscleFloatPair muscleStrengths;
    MuscleFloatPair maxOverreaction;
    float horizontalOverreaction = 0;
    float verticalOverreaction = 0;
    float obliqueOverreaction = 0;
    MuscleObjectPair contractionSliders; // objects carrying lv::Slider
    MuscleObjectPair strengthSliders;
    // The strength each palsy leaves to each muscle it affects, in table order.
    lv::KeyedMap<cranialNerves, lv::KeyedMap<eyeMuscles, float>> nerveConditions;

    // ---- Rotation model -------------------------------------------------------------------------
    float horizontalRectiRange = 180;
    float verticalRectiRange = 180;
    float obliqueRange = 180;
    MuscleObjectPair musclesObjs;
    lv::GameObject* dummyObj = nullptr;
    lv::Vec3 eyeVector{0, 0, 1};
    static constexpr int CUT_NUMBER = 1000;
    // Row 0, column i: RotatePartially(0, 2i / 1000 - 1). Rows 1 and 2 stay zero. Written only by
    // PreCalculateRotation.
    std::array<std::array<lv::Quat, CUT_NUMBER + 1>, 3> precalcedRotations;

    // ---- Gaze following -------------------------------------------------------------------------
    float horizontalLimit = 35;
    float verticalLimit = 25;
    lv::GameObject* mouseTracker = nullptr;
    lv::Vec3 lastMousePos;
    static inline std::optional<lv::Vec3> syncedRotation;

    // ---- Muscle dragging in the muscle view -----------------------------------------------------
    std::vector<eyeMuscles> muscleList;
    lv::KeyedMap<eyeMuscles, float> muscleDragChanges;
    lv::KeyedMap<eyeMuscles, float> previousMuscleValues;
    lv::KeyedMap<eyeMuscles, bool> muscleDraggingLerp;
    float muscleSnapbackSpeed = 5;
    // The muscle a finger holds in a drag: it keeps the contraction the drag gave it, and snaps
    // back only once the finger lifts (the controller clears it).
    std::optional<eyeMuscles> heldMuscle;

    // ---- Panel and presentation links used by the palsies ---------------------------------------
    lv::GameObject* cranialNerveParent = nullptr;   // container of the palsy toggles
    lv::GameObject* pupilNerveParent = nullptr;     // container of the pupil-reflex toggles
    lv::SkinnedMeshRenderer* eyeRenderer = nullptr; // blend shape 0 = pupil size

    // ---- Pupil response (eye/pupils.cpp) --------------------------------------------------------
    lv::GameObject* pupilPositionRef = nullptr; // the pupil's centre; only its world position is read
    float flashlightRadius = 0.5f;              // reach of the light reflex in the x-y plane, scene units
    // One entry per pupil-reflex toggle, made false at set-up; true while that toggle is on.
    lv::KeyedMap<cranialNerves, bool> pupilNerveStates;

    // ---- Eyelid, blinking and breathing (eye/lids.cpp) ------------------------------------------
    lv::GameObject* eyelid = nullptr; // tilted about its x axis: 0 degrees open, 30 down
    lv::GameObject* lowerEyelid = nullptr; // optional; tilted about its x axis, negative is up
    // Degrees of upper lid per degree of vertical gaze, up and down. The lid's shell lies outside
    // the globe, so a degree of lid moves its margin further in front view than a degree of eye
    // moves the limbus: turning somewhat less than the eye keeps the margin over the limbus.
    float upperLidGazeGainUp = 0.7f;
    float upperLidGazeGainDown = 0.8f;
    float lowerLidGazeGain = 0.3f;    // the same for the lower lid
    float lowerLidBlinkFollow = 0.6f; // degrees the lower lid rises per degree of closure
    bool forceEyelidOpen = false;
    bool disableBlinking = false;
    // The blink button's icon (the image of the object "Blink") while blinking is on and off;
    // the scene may give the colours of its own icons.
    lv::Color blinkIconEnabled{1, 1, 1, 112.f / 255.f};
    lv::Color blinkIconDisabled{1, 1, 1, 40.f / 255.f};
    float minBlinkInterval = 2;        // seconds
    float maxBlinkInterval = 6;        // seconds
    float chosenBlinkInterval = 0;     // drawn at set-up and after every blink, wink and ToggleBlinking
    float lastBlink = 0;               // frame time at which the current pause began
    float blinkTime = 0.5f;            // duration of the running blink: half closing, half opening
    float startBlinkTime = 0.5f;       // a plain blink's duration, copied from blinkTime at set-up
    lv::RoutineHandle previousRoutine; // the running Blinking or OpenEye routine
    lv::ParticleSystem* goodReview = nullptr; // right eye: its child "Good PS"
    lv::ParticleSystem* badReview = nullptr;  // right eye: its child "Bad PS"

    // ---- Muscle view rendering (eye/muscle_view.cpp) --------------------------------------------
    // Blend shapes 0-5: LateralRectus, MedialRectus, SuperiorOblique, InferiorOblique,
    // SuperiorRectus, InferiorRectus. Overlay material slots 3-8: SuperiorOblique, SuperiorRectus,
    // LateralRectus, InferiorRectus, InferiorOblique, MedialRectus.
    lv::SkinnedMeshRenderer* detailedModel = nullptr;
    lv::SkinnedMeshRenderer* detailedModelLightening = nullptr; // highlight overlay
    lv::SkinnedMeshRenderer* detailedModelDarkening = nullptr;  // darkening overlay
    // The muscle model's globe: in the muscle view the eye turns it every frame as RotateEye
    // would turn the eyeball for the contractions it holds (world rotation), and the scene keeps
    // the muscles attached to it. Optional.
    lv::GameObject* muscleViewGlobe = nullptr;
    float verticalMuscleExaggeration = 1.3f;  // k: deformation of the vertical recti and obliques
    float verticalHighlightingMultiplier = 2; // V: flash strength of the vertical recti
    float obliqueHighlightingMultiplier = 2;  // Q: flash strength of the obliques
    float muscleFlashTime = 1;                // seconds: one half of the flash cycle
    lv::Color defaultLightening{1, 1, 1, 1};  // set-up: slot 3 of the highlight overlay; rgb used
    lv::Color defaultDarkening{0, 0, 0, 1};   // set-up: slot 3 of the darkening overlay; rgb used
    // Signed flash strength per muscle; Levator is never written.
    lv::KeyedMap<eyeMuscles, float> muscleHighlightingGoals{
        {eyeMuscles::MedialRectus, 0.f},    {eyeMuscles::LateralRectus, 0.f},
        {eyeMuscles::SuperiorRectus, 0.f},  {eyeMuscles::InferiorRectus, 0.f},
        {eyeMuscles::SuperiorOblique, 0.f}, {eyeMuscles::InferiorOblique, 0.f},
        {eyeMuscles::Levator, 0.f}};
    float startFlashTime = 0; // frame time at which the current half of the flash began
    bool brighten = true;     // the flash is rising

    // Returns the class-wide state (syncedRotation, performWink) to its initial values.
    static void resetSharedState();

    // ---- Accessors ------------------------------------------------------------------------------
    // The stored contraction; with convert, c * 0.5 + 0.5 (maps [-1, 1] onto [0, 1]).
    float GetMuscleContraction(eyeMuscles muscle, bool convert = false) const;
    void SetMuscleContraction(eyeMuscles muscle, float value);
    float GetMuscleStrength(eyeMuscles muscle) const;
    void SetMuscleStrength(eyeMuscles muscle, float value);
    static eyeMuscles GetAntagonist(eyeMuscles muscle);
    void UpdateSliders(std::span<const eyeMuscles> muscles);

    // ---- Palsies --------------------------------------------------------------------------------
    // Switches every palsy and pupil-reflex toggle of the panel off and every strength slider to 1.
    // On the right eye it resets the left eye first and hands the gaze to the simulated target.
    void ResetEyes();
    // Whether the palsy toggle named after `nerve` is on; false when the panel has none.
    bool palsyOn(cranialNerves nerve) const;
    // A pupil-involving oculomotor palsy is on: the pupil is wide and does not answer light.
    bool pupilPalsyOn() const;
    // The pupil size that the palsies give outside the pupil reflex: 80 with a pupil-involving
    // oculomotor palsy, 40 otherwise.
    float palsyPupil() const;

    // ---- Eyelid and blinking --------------------------------------------------------------------
    // Starts a blink of this eye (unless its lid is forced open); the right eye blinks the left
    // eye first. Clears performWink.
    void Blink();
    // Flips disableBlinking and restarts the pause; a blink under way jumps to closed and reopens.
    // The right eye also shows the state on the blink button and in a toast.
    void ToggleBlinking();
    // disableBlinking = !newValue; no icon, no toast, the pause is not renewed.
    void ShouldEyesBlink(bool newValue);
    // Flips forceEyelidOpen.
    void ToggleRaisedEyelid();
    // The closure that the levator and forceEyelidOpen ask for now, in degrees (0 open, 30 down).
    float LidClosureNow() const;
    // The upper lid's tilt now: the closure with the share of the gaze (degrees, positive down).
    float LidAngleNow() const;
    // The lower lid's tilt now (degrees, positive down).
    float LowerLidAngleNow() const;
    // Where the eyeball points now, vertically: degrees, up positive.
    float VerticalGazeAngle() const;

    // ---- Solver ---------------------------------------------------------------------------------
    // The app calls these only from the set-up and the frame step; they are public so that tests
    // and benchmarks can drive the solver directly.
    lv::Quat RotatePartially(int pairNumber, float cs);
    void PreCalculateRotation();
    void calculateVerticalMuscleUsageRatio(lv::Vec3 p, float& k1, float& k2);
    void calculateUsageCoefficientsByAngle(float angle, float& k1, float& k2);
    void CalculateContractness(const std::array<float, 3>& desiredAngles, std::array<float, 3>& foundCS);
    void RotateEye(std::optional<std::array<float, 3>> cs = std::nullopt);
    // The world rotation the seed model would give this eye for a gaze (Euler angles as the
    // tracker holds them) with its current strengths, as the panel's contraction sliders settle
    // each pair; nothing of the eye or the scene changes.
    lv::Quat SeedRotationFor(lv::Vec3 gazeEuler);
    // The seed model's gaze following for the gaze the tracker holds now, without a new target
    // (a switch back to the seed model poses the eyes at once).
    void FollowTrackedGaze();
    // The clinical model's pose of this eye: its innervation stored as contractions and, in the
    // regular view, its rotation. MotilityModel calls it for both eyes after the frame steps.
    void ApplyClinicalPose(const BinocularResult& result);
    // A still picture of the eye (the examination views draw the eyes in poses of their own while
    // the renderer captures them): turns the eyeball to `pose` and sets the lids as they rest open
    // for it, a blink under way left out and a weak levator's droop kept. RestoreAfterPicture puts
    // the eyeball back to `rotation` and the lids where they are now.
    void PoseForPicture(const EyePose& pose);
    void RestoreAfterPicture(lv::Quat rotation);
    static float PointDist(lv::Vec3 v1, lv::Vec3 v2);

    // ---- Lifecycle ------------------------------------------------------------------------------
    void start() override;  // set-up
    void update() override; // frame step

  private:
    // ---- Solver internals -----------------------------------------------------------------------
    // World-space turning axes of the six muscles, normalised, read from musclesObjs.
    struct Axes {
        lv::Vec3 medialUp, lateralUp, superiorRectusRight, inferiorRectusRight, superiorObliqueRight,
            inferiorObliqueRight;
    };
    // Bookkeeping for dummyObj: the turns composed since it was last at rest.
    struct DummyTurns {
        bool tracking = false;
        lv::Quat turned = lv::Quat::identity();
    };

    bool readAxes(Axes& out);
    lv::Quat pairTurn(int pairNumber, float cs, const Axes& axes, DummyTurns& turns) const;
    lv::Quat elementaryTurn(float degrees, lv::Vec3 axis, DummyTurns& turns) const;
    // RotateEye's composition of the six muscles' turns, kept within the mechanical range.
    lv::Quat composeSeedRotation(const float (&c)[6], const Axes& axes, DummyTurns& turns);
    // The end of gaze following in the seed model: solve the contractions, store them, turn the eye.
    void SolveAndTurn(lv::Vec3 desired);
    DummyTurns beginTurns() const;
    void endTurns(const DummyTurns& turns);
    void refreshSightLines();

    // ---- Frame step pieces ----------------------------------------------------------------------
    int fingerCount() const;
    // From the moment a second finger joins a touch until every finger is up, the touch is a
    // pinch: the gaze holds where the first finger left it.
    bool pinching_ = false;
    // A finger holds one of this eye's contraction sliders.
    bool contractionSliderHeld() const;
    float lightDistance(const lv::GameObject& tool) const;
    void applyMuscleDrags();
    void FollowMouse();
    // Solves the contractions for the tracker's gaze and, in the regular view, turns the eyeball.
    void solveTowardsTracker();

    // ---- Set-up pieces and listeners ------------------------------------------------------------
    void setUpLinks();
    void attachSliderListeners();
    using ToggleTarget = void (Eye::*)(lv::Toggle* toggle, cranialNerves nerve);
    void attachToggleListeners(lv::GameObject* container, ToggleTarget target);

    // ---- Pupils ---------------------------------------------------------------------------------
    void attachPupilToggles();
    void TogglePupilNerve(lv::Toggle* toggle, cranialNerves nerve);
    void UpdatePupils();
    bool pupilSwitch(cranialNerves nerve);

    // ---- Muscle view rendering ------------------------------------------------------------------
    void setUpMuscleView();
    bool muscleModelsReady();
    void UpdateBlendShapes();
    void FlashHighlighting();
    void TurnMuscleViewGlobe();

    // ---- Eyelid, blinking and breathing ---------------------------------------------------------
    void setUpBlinking();
    void BlinkClock();
    void UpdateLidPose();
    float upperLidAngle(float closure, float up) const;
    float lowerLidAngle(float closure, float up) const;
    float frameTime() const;
    void drawBlinkInterval();
    lv::Routine Blinking();
    lv::Routine OpenEye();
    lv::Routine Breathing();

    // ---- Palsies --------------------------------------------------------------------------------
    void ToggleCranialNerve(lv::Toggle* toggle, cranialNerves nerve);
    void setStrengthSlider(eyeMuscles muscle, bool interactable, float value);
    void setPupilWeight(float weight);
    bool anyOculomotorOn() const;
    // The "Eyes reset" toast, when a toast manager is registered.
    void announceEyesReset();

    // ---- Solver working memory ------------------------------------------------------------------
    // Line of sight turned by each column of row 0 of precalcedRotations, and the eyeVector they
    // were made for; the horizontal search compares against these.
    std::array<float, CUT_NUMBER + 1> sightX_{}, sightY_{}, sightZ_{};
    // Working memory of CalculateContractness, kept with the eye so that a call neither allocates
    // nor puts tens of kilobytes on the stack. Values by sample (vertical) or column (horizontal).
    struct SearchScratch {
        static constexpr int kMaxSamples = 512;
        using Lane = std::array<float, kMaxSamples>;
        Lane samples, rectiHalf, obliqueHalf, rectiSin, rectiCos, obliqueSin, obliqueCos, heightError;
        Lane rectiX, rectiY, rectiZ, rectiW, obliqueX, obliqueY, obliqueZ, obliqueW; // the two turns
        std::array<float, CUT_NUMBER + 1> columnError;
        lv::Quat recti(int i) const { return {rectiX[i], rectiY[i], rectiZ[i], rectiW[i]}; }
        lv::Quat oblique(int i) const { return {obliqueX[i], obliqueY[i], obliqueZ[i], obliqueW[i]}; }
    };
    SearchScratch scratch_;
    lv::Vec3 sightLinesEyeVector_{0, 0, 0};
    bool poseOutdated_ = false; // a strength changed since the contractions were last solved
    // The clinical model's last pose of this eye (world rotation) and the seed composition of the
    // contractions it stored with it: in the muscle view the globe takes that pose, turned further
    // by what drags have changed since.
    std::optional<lv::Quat> clinicalPose_;
    lv::Quat clinicalPoseSeed_ = lv::Quat::identity();
    lv::Quat seedRotationOfContractions();
};

} // namespace app
