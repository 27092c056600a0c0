// What the driver knows of the simulator's own components: the enumerations by name, the public
// operations of Eye that `call` reaches (targets "Eye:right" and "Eye:left"), the eyes' and the
// controller's parts of `state`, and their `get` entries.
//
// A component added to the app registers here: its operations with Bindings::method or
// Bindings::function, its `get` entry with Bindings::describe, its part of `state` with
// Bindings::addStateSection.
#include "driver/app_bindings.hpp"

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/presentation_mode.hpp"
#include "engine/gestures.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"

namespace lv::driver {

namespace {

using app::cranialNerves;
using app::Eye;
using app::eyeMuscles;
using app::GameManager;

Eye* findEye(World& world, bool right) {
    Eye* found = nullptr;
    world.forEachObject([&](GameObject& o) {
        if (found) return;
        for (Eye* e : o.getComponents<Eye>())
            if (e->isRightEye == right) {
                found = e;
                return;
            }
    });
    return found;
}

json pathOrNull(const GameObject* o) {
    return o ? json(o->path()) : json(nullptr);
}

json muscleValues(const app::MuscleFloatPair& map, const Context& ctx) {
    json out = json::object();
    for (auto& [m, v] : map) out[ctx.bindings.enumToJson(m).get<std::string>()] = num(v);
    return out;
}

json musclePaths(const app::MuscleObjectPair& map, const Context& ctx) {
    json out = json::object();
    for (auto& [m, o] : map) out[ctx.bindings.enumToJson(m).get<std::string>()] = pathOrNull(o);
    return out;
}

json modeName(GameManager::gameMode m) {
    switch (m) {
    case GameManager::gameMode::Regular:
        return "Regular";
    case GameManager::gameMode::MuscleView:
        return "MuscleView";
    case GameManager::gameMode::Pupils:
        return "Pupils";
    }
    return int(m);
}

void checkPair(int pairNumber) {
    if (pairNumber < 0 || pairNumber > 2)
        throw CommandError(
            "the pair number must be 0 (horizontal recti), 1 (vertical recti) or 2 (obliques), got " +
            std::to_string(pairNumber));
}

} // namespace

json describeEye(const Eye& e, const Context& ctx) {
    const GameObject& o = e.gameObject();
    Quat rotation = o.rotation();
    json eye = jsonObject({
        {"path", o.path()},
        {"isRightEye", e.isRightEye},
        {"contractions", muscleValues(e.contractions, ctx)},
        {"strengths", muscleValues(e.muscleStrengths, ctx)},
        {"overreaction", jsonObject({{"horizontal", num(e.horizontalOverreaction)},
                                     {"vertical", num(e.verticalOverreaction)},
                                     {"oblique", num(e.obliqueOverreaction)}})},
        {"rotation", toJson(rotation)},
        {"euler", toJson(o.eulerAngles())},
        {"gaze", toJson(rotation * e.eyeVector)},
        {"forceEyelidOpen", e.forceEyelidOpen},
        {"panel", jsonObject({{"contractionSliders", musclePaths(e.contractionSliders, ctx)},
                              {"strengthSliders", musclePaths(e.strengthSliders, ctx)},
                              {"cranialNerveParent", pathOrNull(e.cranialNerveParent)},
                              {"pupilNerveParent", pathOrNull(e.pupilNerveParent)}})},
    });
    if (e.eyeRenderer) eye["pupil"] = num(e.eyeRenderer->getBlendShapeWeight(0));
    eye["muscleView"] = jsonObject({{"highlightingGoals", muscleValues(e.muscleHighlightingGoals, ctx)},
                                    {"brighten", e.brighten},
                                    {"startFlashTime", num(e.startFlashTime)}});
    return eye;
}

void registerAppBindings(Bindings& b) {
    b.enumeration<eyeMuscles>("eyeMuscles", {{"MedialRectus", eyeMuscles::MedialRectus},
                                             {"LateralRectus", eyeMuscles::LateralRectus},
                                             {"SuperiorRectus", eyeMuscles::SuperiorRectus},
                                             {"InferiorRectus", eyeMuscles::InferiorRectus},
                                             {"SuperiorOblique", eyeMuscles::SuperiorOblique},
                                             {"InferiorOblique", eyeMuscles::InferiorOblique},
                                             {"Levator", eyeMuscles::Levator},
                                             {"Null", eyeMuscles::Null}});
    b.enumeration<cranialNerves>("cranialNerves", {{"CNII", cranialNerves::CNII},
                                                   {"CNIIIFullNoPup", cranialNerves::CNIIIFullNoPup},
                                                   {"CNIIIFullPup", cranialNerves::CNIIIFullPup},
                                                   {"CNIIIPartialNoPup", cranialNerves::CNIIIPartialNoPup},
                                                   {"CNIIIPartialPup", cranialNerves::CNIIIPartialPup},
                                                   {"CNIV", cranialNerves::CNIV},
                                                   {"CNVI", cranialNerves::CNVI}});
    b.enumeration<GameManager::gameMode>("gameMode", {{"Regular", GameManager::gameMode::Regular},
                                                      {"MuscleView", GameManager::gameMode::MuscleView},
                                                      {"Pupils", GameManager::gameMode::Pupils}});

    // ---- Eye ------------------------------------------------------------------------------------
    b.addTarget("Eye:right", [](World& w) -> Component* { return findEye(w, true); });
    b.addTarget("Eye:left", [](World& w) -> Component* { return findEye(w, false); });
    // A muscle the scene's maps do not hold is a fault of the scene, not of the command; the
    // accessors below are only reached with muscles that the maps hold.
    auto requireMuscle = [](const Eye& e, eyeMuscles m) {
        if (!e.contractions.contains(m) || !e.muscleStrengths.contains(m))
            throw CommandError("this eye has no muscle " + std::string(app::toString(m)));
    };
    b.function<Eye>("Eye", "GetMuscleContraction",
                    [requireMuscle](Eye& e, eyeMuscles m, std::optional<bool> convert) {
                        requireMuscle(e, m);
                        return e.GetMuscleContraction(m, convert.value_or(false));
                    });
    b.function<Eye>("Eye", "SetMuscleContraction", [requireMuscle](Eye& e, eyeMuscles m, float v) {
        requireMuscle(e, m);
        requireMuscle(e, Eye::GetAntagonist(m));
        e.SetMuscleContraction(m, v);
    });
    b.function<Eye>("Eye", "GetMuscleStrength", [requireMuscle](Eye& e, eyeMuscles m) {
        requireMuscle(e, m);
        return e.GetMuscleStrength(m);
    });
    b.function<Eye>("Eye", "SetMuscleStrength", [requireMuscle](Eye& e, eyeMuscles m, float v) {
        requireMuscle(e, m);
        requireMuscle(e, Eye::GetAntagonist(m));
        e.SetMuscleStrength(m, v);
    });
    b.function<Eye>("Eye", "GetAntagonist", [](Eye&, eyeMuscles m) { return Eye::GetAntagonist(m); });
    b.function<Eye>("Eye", "UpdateSliders", [requireMuscle](Eye& e, std::vector<eyeMuscles> muscles) {
        for (eyeMuscles m : muscles) requireMuscle(e, m);
        e.UpdateSliders(muscles);
    });
    b.method("Eye", "ResetEyes", &Eye::ResetEyes);
    b.function<Eye>("Eye", "RotateEye", [](Eye& e) { e.RotateEye(); });
    b.function<Eye>("Eye", "RotatePartially", [](Eye& e, int pairNumber, float cs) {
        checkPair(pairNumber);
        return e.RotatePartially(pairNumber, cs);
    });
    b.method("Eye", "PreCalculateRotation", &Eye::PreCalculateRotation);
    b.function<Eye>("Eye", "CalculateContractness", [](Eye& e, Vec3 desired) {
        std::array<float, 3> found{};
        e.CalculateContractness({desired.x, desired.y, desired.z}, found);
        return std::vector<float>(found.begin(), found.end());
    });
    b.function<Eye>("Eye", "calculateVerticalMuscleUsageRatio", [](Eye& e, Vec3 p) {
        float k1 = 0, k2 = 0;
        e.calculateVerticalMuscleUsageRatio(p, k1, k2);
        return std::vector<float>{k1, k2};
    });
    b.function<Eye>("Eye", "calculateUsageCoefficientsByAngle", [](Eye& e, float angle) {
        float k1 = 0, k2 = 0;
        e.calculateUsageCoefficientsByAngle(angle, k1, k2);
        return std::vector<float>{k1, k2};
    });
    b.function<Eye>("Eye", "PointDist", [](Eye&, Vec3 a, Vec3 c) { return Eye::PointDist(a, c); });
    b.describe<Eye>("Eye", [](const Eye& e, const Context& ctx) { return describeEye(e, ctx); });

    // ---- GameManager ----------------------------------------------------------------------------
    b.describe<GameManager>("GameManager", [](const GameManager& g, const Context& ctx) {
        return jsonObject({{"currentMode", modeName(g.currentMode)},
                           {"animating", g.animating},
                           {"tool", pathOrNull(g.tool)},
                           {"notCentered", g.notCentered},
                           {"sliding", bool(g.slideCRT) && ctx.world.isRunning(g.slideCRT)},
                           {"usingSlider", g.usingSlider},
                           {"overDraggableMuscle", g.overDraggableMuscle},
                           {"xVelocity", num(g.xVelocity)},
                           {"yVelocity", num(g.yVelocity)},
                           {"lastFingerPos", json::array({num(g.lastFingerPos.x), num(g.lastFingerPos.y)})},
                           {"joystickMin", json::array({num(g.joystickMin.x), num(g.joystickMin.y)})},
                           {"joystickMax", json::array({num(g.joystickMax.x), num(g.joystickMax.y)})},
                           {"joystickWidth", g.joystickWidth},
                           {"joystickHeight", g.joystickHeight},
                           {"moveJoystick", g.moveJoystick},
                           {"changingView", g.changingView()},
                           {"guiExpanded", g.guiExpanded},
                           {"presenting", g.presenting},
                           {"regularZoom", num(g.regularZoom)},
                           {"version", num(g.version)},
                           {"distributionServer", g.distributionServer}});
    });
    // Operations bound to gestures and controls, callable without arguments; the touch handlers
    // take the finger at a screen point (its previous position equal, no movement) or a delta.
    for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (GameManager::*)()>>{
             {"StartUsingSlider", &GameManager::StartUsingSlider},
             {"StopUsingSlider", &GameManager::StopUsingSlider},
             {"DelayedSliderStop", &GameManager::DelayedSliderStop},
             {"LeftSwipe", &GameManager::LeftSwipe},
             {"RightSwipe", &GameManager::RightSwipe},
             {"ToggleLeftEyeSettings", &GameManager::ToggleLeftEyeSettings},
             {"ToggleRightEyeSettings", &GameManager::ToggleRightEyeSettings},
             {"ReturnToCenter", &GameManager::ReturnToCenter},
             {"RevealLeftEyeSettings", &GameManager::RevealLeftEyeSettings},
             {"RevealRightEyeSettings", &GameManager::RevealRightEyeSettings},
             {"RecenterCamera", &GameManager::RecenterCamera},
             {"HideGUI", &GameManager::HideGUI},
             {"ShowGUI", &GameManager::ShowGUI},
             {"EnterPresentation", &GameManager::EnterPresentation},
             {"LeavePresentation", &GameManager::LeavePresentation},
             {"ChangeToMuscleView", &GameManager::ChangeToMuscleView},
             {"ChangeToFlashlightMode", &GameManager::ChangeToFlashlightMode},
             {"OpenCreditsScreen", &GameManager::OpenCreditsScreen},
             {"CloseCreditsScreen", &GameManager::CloseCreditsScreen},
             {"ToggleFlashlight", &GameManager::ToggleFlashlight},
             {"SpawnFlashlight", &GameManager::SpawnFlashlight},
             {"SpawnPaddle", &GameManager::SpawnPaddle},
             {"Download", &GameManager::Download},
             {"VersionCheck", &GameManager::StartVersionCheck}})
        b.method("GameManager", name, fn);
    auto fingerAt = [](Vec2 p, Vec2 delta) {
        Finger f;
        f.screenPosition = p;
        f.lastScreenPosition = p - delta;
        f.screenDelta = delta;
        f.startScreenPosition = p;
        return f;
    };
    b.function<GameManager>("GameManager", "OnTapStart",
                            [fingerAt](GameManager& g, Vec2 p) { g.OnTapStart(fingerAt(p, {})); });
    b.function<GameManager>("GameManager", "OnTapStop",
                            [fingerAt](GameManager& g) { g.OnTapStop(fingerAt({}, {})); });
    b.function<GameManager>("GameManager", "OnFingerSwipe",
                            [fingerAt](GameManager& g, Vec2 delta) { g.OnFingerSwipe(fingerAt({}, delta)); });
    b.function<GameManager>("GameManager", "FingerHoldStart",
                            [fingerAt](GameManager& g) { g.FingerHoldStart(fingerAt({}, {})); });
    b.function<GameManager>("GameManager", "FingerHoldStop",
                            [fingerAt](GameManager& g) { g.FingerHoldStop(fingerAt({}, {})); });
    // The joystick's handlers take the finger at a screen point.
    b.function<GameManager>("GameManager", "StartJoystickTracking",
                            [fingerAt](GameManager& g, Vec2 p) { g.StartJoystickTracking(fingerAt(p, {})); });
    b.function<GameManager>("GameManager", "JoystickTracking",
                            [fingerAt](GameManager& g, Vec2 p) { g.JoystickTracking(fingerAt(p, {})); });
    b.function<GameManager>("GameManager", "StopJoystickTracking",
                            [fingerAt](GameManager& g) { g.StopJoystickTracking(fingerAt({}, {})); });
    // The distribution server setting, as a scene would store it.
    b.function<GameManager>("GameManager", "setDistributionServer",
                            [](GameManager& g, std::string address) { g.distributionServer = address; });
    b.function<GameManager>("GameManager", "SetMode",
                            [](GameManager& g, GameManager::gameMode m) { g.currentMode = m; });

    b.addStateSection([](json& state, const Context& ctx) {
        GameManager* gm = ctx.world.findObjectOfType<GameManager>(true);
        if (gm) {
            state["mode"] = modeName(gm->currentMode);
            state["animating"] = gm->animating;
            state["flags"] = jsonObject({{"holdingFinger", GameManager::holdingFinger},
                                         {"overUISelectable", GameManager::overUISelectable},
                                         {"overSlider", GameManager::overSlider},
                                         {"spoofEyeLooking", GameManager::spoofEyeLooking},
                                         {"eyeSpoofPosition", toJson(GameManager::eyeSpoofPosition)}});
            if (gm->tool)
                state["tool"] = jsonObject(
                    {{"name", gm->tool->name}, {"localPosition", toJson(gm->tool->localPosition)}});
            else
                state["tool"] = nullptr;
            state["presentation"] = nullptr;
            if (gm->presenting)
                if (auto* p = ctx.world.findObjectOfType<app::PresentationMode>()) {
                    const bool captionShown = p->caption && p->caption->activeInHierarchy() && p->captionText;
                    state["presentation"] = jsonObject(
                        {{"caption", captionShown ? json(p->captionText->text) : json(nullptr)},
                         {"keys", p->helpCard && p->helpCard->activeInHierarchy()}});
                }
        }
        json eyes = json::object();
        if (Eye* r = findEye(ctx.world, true)) eyes["right"] = describeEye(*r, ctx);
        if (Eye* l = findEye(ctx.world, false)) eyes["left"] = describeEye(*l, ctx);
        if (!eyes.empty()) state["eyes"] = eyes;
    });
}

} // namespace lv::driver
