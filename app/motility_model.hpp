// MotilityModel: which model moves the eyes, which eye fixes, how far the head is rolled, and the
// deviation readout of the regular view.
//
// Contract
// - One MotilityModel sits on the interface root beside the controller. The app starts with the
//   seed model (each eye solves its own contractions and turns by them plus the overreaction
//   offsets of weakened pairs). The clinical model moves both eyes together (ocular_motility.hpp):
//   the innervation that puts the fixing eye on the gaze target, given to both eyes, each eye
//   settling where its own muscles balance. Both models keep the eyes within their mechanical
//   range.
// - The model choice is a setting stored in the key-value store under "Eye Model" ("seed" or
//   "clinical"); the readout's visibility under "Deviation Readout" ("on" or "off"). Both are read
//   at set-up (a value that is neither is logged once and ignored) and written whenever they
//   change. A store that refuses a value is logged; the setting still applies for this run.
// - The panels' toggles (clinicalToggles, readoutToggles, one per eye panel) show the settings
//   and change them; a change from anywhere is shown on every toggle. rightFixesToggle and
//   leftFixesToggle choose the fixing eye: at most one is on; with neither, the eye whose
//   muscles are all at full strength fixes (FixingEye default rules).
// - Head roll: degrees towards the patient's right shoulder, clamped to [-60, 60]. The clinical
//   model counter-rolls the eyes against it; the picture shows it by rolling rollingCamera (the
//   main camera, about its line of sight) the other way, so the whole patient appears tilted while
//   the scene keeps the head's frame, and every gaze, pose and deviation stays in it.
// - Cover test: cover() is the eye behind the occluder (CoverTest decides it from where the
//   occluder is). The eye that fixes now (fixingEye) is the preferred one (preferredFixingEye:
//   chosen, or by the default rules) unless that one is covered: then the other eye takes up
//   fixation, and on uncovering the preferred eye takes it back. One prism (a prism bar) may be
//   held before either eye (SetPrism): the eye that fixes through it aims towards its apex
//   (prismShift); the other eye follows by the shared innervation.
// - Refixation: whenever the cover or the prism changes, both eyes move from
//   where they were shown to their new poses over kRefixationTime seconds (an eased sweep), so
//   stepped frames show the refixation; a gaze change alone poses them at once.
// - Seed model: each eye keeps its own solve; with a cover or a prism, both eyes are turned by
//   one version offset (Hering's law on top of the seed poses) that puts the eye fixing now,
//   through its prism, where the preferred eye would have been on its own: uncovered and without
//   a prism the seed poses are untouched.
// - Solve() is the clinical model for a gaze (yaw towards the patient's right, up upwards) with
//   the eyes' current strengths, the fixing eye and the head roll. The result of the last call is
//   kept and returned again for the same input.
// - Late per-frame step, clinical model: when an eye followed the gaze this frame
//   (gazeFollowed), or when the strengths, the fixing eye or the head roll changed since the
//   eyes were last posed, both eyes are posed from one solve for the leading eye's gaze
//   (Eye::ApplyClinicalPose). Switching back to the seed model poses the eyes by it at once
//   (Eye::FollowTrackedGaze). Then the readout (when shown and in the regular view) writes the
//   current deviation of the non-fixing eye in prism dioptres.
// - Frame loop thread only; toggle listeners run inside the toolkit's dispatch.
#pragma once

#include "app/ocular_motility.hpp"
#include "engine/object.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lv {
class RectTransform;
class Text;
class Toggle;
} // namespace lv

namespace app {

class Eye;
class GameManager;

class MotilityModel : public lv::Component {
  public:
    LV_COMPONENT(MotilityModel)

    enum class models { Seed, Clinical };
    enum class fixingChoices { Auto, Right, Left };
    enum class covers { None, Right, Left };

    // The prism bar: one prism before one eye; dioptres 0 is no prism.
    struct Prism {
        bool rightEye = true;
        int dioptres = 0;
        PrismBase base = PrismBase::Out;
        bool operator==(const Prism&) const = default;
    };
    // The powers of a prism bar, prism dioptres: 1 and 2, then steps of 2 to 20, then steps of 5.
    static constexpr int kPrismSteps[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 25, 30, 35, 40, 45, 50};
    static bool isPrismStep(int dioptres);
    static constexpr float kRefixationTime = 0.3f; // seconds
    static constexpr float kMaxTiltControl = 30.f; // degrees: the tilt control and gesture reach

    static constexpr const char* kModelKey = "Eye Model";
    static constexpr const char* kReadoutKey = "Deviation Readout";
    static constexpr float kMaxHeadRoll = 60.f;
    // The readout's top edge below its anchor, layout units.
    static constexpr float kReadoutTop = -6.f;

    // ---- Scene links ----------------------------------------------------------------------------
    Eye* rightEye = nullptr;
    Eye* leftEye = nullptr;
    std::vector<lv::Toggle*> clinicalToggles;
    std::vector<lv::Toggle*> readoutToggles;
    lv::Toggle* rightFixesToggle = nullptr;
    lv::Toggle* leftFixesToggle = nullptr;
    lv::GameObject* readout = nullptr; // shown while the readout is on, in the regular view
    lv::Text* readoutText = nullptr;
    // The interface that slides aside for an eye panel: the readout keeps to the middle of what
    // it leaves on the screen (its anchors follow half of this rectangle's sideways shift).
    lv::RectTransform* readoutFollows = nullptr;
    // A card that may share the readout's band (the cover test's): while it is active and would
    // overlap the readout, the readout moves sideways clear of it.
    lv::RectTransform* readoutAvoids = nullptr;
    lv::GameObject* rollingCamera = nullptr; // rolls against the head roll (see the contract)

    PlantParameters parameters;

    // ---- Settings -------------------------------------------------------------------------------
    models model() const { return model_; }
    void SetModel(models m);
    fixingChoices fixingChoice() const { return fixingChoice_; }
    void SetFixing(fixingChoices choice);
    // The eye that fixes when both are uncovered: the chosen one, or by the default rules.
    FixingEye preferredFixingEye() const;
    // The eye that fixes now: the preferred one unless it is covered.
    FixingEye fixingEye() const;
    covers cover() const { return cover_; }
    void SetCover(covers c);
    const Prism& prism() const { return prism_; }
    void SetPrism(Prism p); // dioptres outside 0 and kPrismSteps is a programming fault
    // A refixation movement is under way.
    bool refixing() const { return refixFrom_.has_value(); }
    float headRoll() const { return headRoll_; }
    void SetHeadTilt(float degrees);
    bool readoutShown() const { return readoutShown_; }
    void ShowReadout(bool on);

    // ---- The clinical model ---------------------------------------------------------------------
    BinocularInput inputFor(float gazeYaw, float gazeUp) const;
    const BinocularResult& Solve(float gazeYaw, float gazeUp);
    // An eye's gaze following found a target this frame (the clinical model poses the eyes).
    void gazeFollowed() { followed_ = true; }

    // ---- What the eyes do now -------------------------------------------------------------------
    // The gaze target both eyes aim at: the leading eye's tracker (straight ahead before any gaze).
    void currentGaze(float& yaw, float& up) const;
    // The eye's deviation from where a healthy eye would be for the current gaze and head roll.
    Deviation currentDeviation(const Eye& eye) const;
    // The readout's two lines: the fixing eye, and the other eye's deviation now in prism
    // dioptres ("Right eye fixing\nleft eye 18 PD eso, 3 PD hyper"); empty without both eyes.
    std::string DeviationSummary() const;

    static std::string_view modelName(models m);
    static std::optional<models> parseModel(std::string_view name);

    void start() override;
    void lateUpdate() override;

  private:
    void showSettings();
    void UpdateReadout();
    void PoseEyes();
    void ShowPoses();
    bool seedOffsetNeeded() const;
    void SeedPoses(lv::Quat& right, lv::Quat& left) const;
    MuscleStrengths strengthsOf(const Eye* eye) const;

    models model_ = models::Seed;
    fixingChoices fixingChoice_ = fixingChoices::Auto;
    float headRoll_ = 0;
    covers cover_ = covers::None;
    Prism prism_;
    struct Shown {
        covers cover;
        Prism prism;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shownFor_;       // what the eyes were last shown for
    lv::Quat shownRight_, shownLeft_;      // the rotations last shown
    std::optional<std::pair<lv::Quat, lv::Quat>> refixFrom_;
    float refixElapsed_ = 0;
    std::optional<lv::Quat> cameraRest_; // rollingCamera's own rotation, without the roll
    bool readoutShown_ = false;
    bool showing_ = false; // showSettings is writing the toggles
    GameManager* manager_ = nullptr;
    bool followed_ = false;
    std::optional<BinocularInput> posedInput_; // what the eyes were last posed for
    std::optional<BinocularInput> lastInput_;
    BinocularResult lastResult_;
};

} // namespace app
