// What the driver knows of the motility model: the ops that choose the model, the fixing eye and
// the head's roll, the nine-gaze and Hess measurements, the model's part of `state`, each EYE's deviation,
// and the MotilityModel's `get` entry.
#include "driver/app_bindings.hpp"

#include "app/cover_test.hpp"
#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/gaze_charts.hpp"
#include "app/motility_model.hpp"
#include "app/patient_view.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <cmath>

namespace lv::driver {

namespace {

using app::Deviation;
using app::Eye;
using app::FixingEye;
using app::MotilityModel;

// ---- Reading commands ---------------------------------------------------------------------------

// One of `choices`, as a string.
std::string choiceField(const json& cmd, const char* name, std::initializer_list<const char*> choices) {
    // The list of choices is put together before the value is looked at, because both ways of
    // failing need it: a value that is not a string, and a string that matches none of the
    // choices. For the "fixing" op it reads "right", "left", "auto", quotes included. Matching is
    // exact, so "Right" is refused.
    const json& v = requiredField(cmd, name);
    std::string list;
    for (const char* c : choices) list += (list.empty() ? "\"" : ", \"") + std::string(c) + "\"";
    if (v.is_string())
        for (const char* c : choices)
            if (v.get<std::string>() == c) return c;
    throw CommandError(fieldLabel(cmd, name) + " must be one of " + list + " (got " + describeValue(v) + ")");
}

// ---- The model and its state --------------------------------------------------------------------

MotilityModel& modelOf(const Context& ctx) {
    // Ending the command here with a CommandError lets the ops take a reference and use it without
    // a null test. The state section must not fail for want of a model, so it does its own lookup
    // instead of calling this.
    MotilityModel* m = ctx.world.findObjectOfType<MotilityModel>(true);
    if (!m) throw CommandError("this scene has no motility model");
    return *m;
}

const char* eyeName(FixingEye f) {
    return f == FixingEye::Right ? "right" : "left";
}

// The words are the ones the "fixing" op accepts, so a reported fixingChoice can be sent back as a
// command. Auto leaves the switch and shares the final return, which also gives the function a
// result for a value outside the enumeration.
const char* choiceName(MotilityModel::fixingChoices c) {
    switch (c) {
    case MotilityModel::fixingChoices::Right:
        return "right";
    case MotilityModel::fixingChoices::Left:
        return "left";
    case MotilityModel::fixingChoices::Auto:
        break;
    }
    return "auto";
}

// The plain names and the PD names are separate readings of one deviation. nineGaze() reports the
// PD pair under the plain names, so the two replies cannot be compared key by key.
json deviationJson(const Deviation& d) {
    return jsonObject({{"horizontal", num(d.horizontal)},
                       {"vertical", num(d.vertical)},
                       {"torsion", num(d.torsion)},
                       {"horizontalPD", num(d.horizontalPD)},
                       {"verticalPD", num(d.verticalPD)}});
}

const char* coverName(MotilityModel::covers c) {
    switch (c) {
    case MotilityModel::covers::Right:
        return "right";
    case MotilityModel::covers::Left:
        return "left";
    case MotilityModel::covers::None:
        break;
    }
    return "none";
}

const char* baseName(app::PrismBase b) {
    switch (b) {
    case app::PrismBase::In:
        return "in";
    case app::PrismBase::Out:
        return "out";
    case app::PrismBase::Up:
        return "up";
    case app::PrismBase::Down:
        break;
    }
    return "down";
}

json prismJson(const MotilityModel& m) {
    const MotilityModel::Prism& p = m.prism();
    // A power of 0 means no prism, and the whole entry becomes null, so an eye and base left over
    // from an earlier prism are not reported as if they still applied.
    if (p.dioptres == 0) return nullptr;
    return jsonObject({{"eye", p.rightEye ? "right" : "left"}, {"pd", p.dioptres}, {"base", baseName(p.base)}});
}

// This object is the reply of the ops that change the model, the model's `get` entry, and a set of
// keys copied to the top level of `state`. A key added here therefore appears in all three places,
// and in `state` it replaces a key of the same name. "fixing" is the eye in force, while
// "fixingChoice" is the setting and may be "auto".
json modelState(const MotilityModel& m) {
    return jsonObject({{"model", std::string(MotilityModel::modelName(m.model()))},
                       {"fixing", eyeName(m.fixingEye())},
                       {"fixingChoice", choiceName(m.fixingChoice())},
                       {"headTilt", num(m.headRoll())},
                       {"readout", m.readoutShown()},
                       {"cover", coverName(m.cover())},
                       {"prism", prismJson(m)},
                       {"refixing", m.refixing()}});
}

// Built from the same table that the error sentence of the "prism" op describes, so the powers it
// names follow a change to kPrismSteps.
std::string prismSteps() {
    std::string list;
    for (int s : MotilityModel::kPrismSteps) list += (list.empty() ? "" : ", ") + std::to_string(s);
    return list;
}

// ---- Cover test, nine gaze and patient view -----------------------------------------------------

app::CoverTest& coverTestOf(const Context& ctx) {
    // The tests run from the general to the particular, and the first that fails chooses the
    // sentence: no cover test in the scene, then the wrong view or a view change under way, then a
    // cover test that is not open.
    app::CoverTest* t = ctx.world.findObjectOfType<app::CoverTest>(true);
    if (!t) throw CommandError("this scene has no cover test");
    // A scene without a game manager has no view to check, so the test is skipped there instead of
    // failing.
    const app::GameManager* g = ctx.world.findObjectOfType<app::GameManager>(true);
    if (g && (g->currentMode != app::GameManager::gameMode::Regular || g->changingView()))
        throw CommandError("the cover test is done in the regular view, and no view change may be under way");
    if (!t->shown())
        throw CommandError("the cover test is not open: open it from the Examine chooser (\"Cover test\")");
    return *t;
}

// The non-fixing eye's deviation in each of the nine positions, by the model in use; the scene
// is not touched.
json nineGaze(MotilityModel& m) {
    const std::optional<app::NineGaze> g = app::measureNineGaze(m);
    if (!g) throw CommandError("this scene lacks an eye");
    json positions = json::object();
    // Positions and deviations are parallel arrays: entry i of the measurement belongs to entry i
    // of kNinePositions, and both must keep the same order.
    for (size_t i = 0; i < app::kNinePositions.size(); ++i) {
        const app::GazeTarget& p = app::kNinePositions[i];
        const Deviation& d = g->deviations[i];
        // The position's name is the key, so the names must differ or a later one would replace an
        // earlier one. The reply lists them sorted by name, not in the order of the table.
        positions[p.name] = jsonObject({{"target", json::array({num(p.yaw), num(p.up)})},
                                        {"horizontal", num(d.horizontalPD)},
                                        {"vertical", num(d.verticalPD)},
                                        {"torsion", num(d.torsion)}});
    }
    return jsonObject({{"model", std::string(MotilityModel::modelName(m.model()))},
                       {"fixing", eyeName(g->fixing)},
                       {"positions", positions}});
}

json imageJson(const app::DiplopiaImage& i) {
    return jsonObject({{"position", json::array({num(i.x), num(i.y)})}, {"tilt", num(i.tilt)}});
}

const char* horizontalName(app::Diplopia::Horizontal h) {
    switch (h) {
    case app::Diplopia::Horizontal::Uncrossed:
        return "uncrossed";
    case app::Diplopia::Horizontal::Crossed:
        return "crossed";
    case app::Diplopia::Horizontal::None:
        break;
    }
    return "none";
}

app::PatientView& patientViewOf(const Context& ctx) {
    app::PatientView* v = ctx.world.findObjectOfType<app::PatientView>(true);
    if (!v) throw CommandError("this scene has no patient's view");
    return *v;
}

json diplopiaJson(const app::PatientView& v, const MotilityModel& m) {
    // The reading is taken once and passed on to describe(), so the caption and the figures in one
    // reply speak of the same moment.
    const app::Diplopia d = v.current();
    // Left unset here because currentGaze() fills both through its reference parameters; they must
    // not be read before that call.
    float yaw, up;
    m.currentGaze(yaw, up);
    // "falseImage" is the eye that is not fixing: with the right eye fixing and the image doubled
    // it is "left", and with a single image it is null. Both arms are wrapped in json because a
    // conditional expression needs one common type.
    return jsonObject({{"open", v.isOpen()},
                       {"shown", v.isShown()},
                       {"model", std::string(MotilityModel::modelName(m.model()))},
                       {"fixing", eyeName(d.fixing)},
                       {"gaze", json::array({num(yaw), num(up)})},
                       {"single", d.single},
                       {"falseImage", d.single ? json(nullptr) : json(d.fixing == FixingEye::Right ? "left" : "right")},
                       {"horizontal", horizontalName(d.horizontal)},
                       {"separation", jsonObject({{"horizontal", num(d.horizontalPD)},
                                                  {"vertical", num(d.verticalPD)},
                                                  {"tilt", num(d.tiltDifference)}})},
                       {"images", jsonObject({{"right", imageJson(d.right)}, {"left", imageJson(d.left)}})},
                       {"caption", v.describe(d)}});
}

// ---- Hess chart ---------------------------------------------------------------------------------

json pointJson(lv::Vec2 p) {
    return json::array({num(p.x), num(p.y)});
}

// The size is deduced from the array, so the inner and outer rings can differ in their number of
// points and still share this code.
template <size_t N> json pointsJson(const std::array<lv::Vec2, N>& points) {
    json a = json::array();
    for (lv::Vec2 p : points) a.push_back(pointJson(p));
    return a;
}

json hessField(const app::HessField& f) {
    // The field is plotted for the eye that is not fixing, so a field measured with the right eye
    // fixing reports "left".
    return jsonObject({{"plotted", eyeName(f.fixing == FixingEye::Right ? FixingEye::Left : FixingEye::Right)},
                       {"centre", pointJson(f.centre)},
                       {"inner", pointsJson(f.inner)},
                       {"outer", pointsJson(f.outer)},
                       {"outerArea", num(f.outerArea)},
                       {"smaller", f.smaller}});
}

// The keys "right" and "left" name the fixing eye, not the plotted one: the entry under "right"
// has "plotted" set to "left". The targets are sent along so that a reader can set each plotted
// point against where it was aimed.
json hess(MotilityModel& m) {
    const std::optional<app::HessChart> c = app::measureHess(m);
    if (!c) throw CommandError("this scene lacks an eye");
    return jsonObject({{"model", std::string(MotilityModel::modelName(m.model()))},
                       {"targets", jsonObject({{"inner", pointsJson(app::hessTargets(app::kHessInner))},
                                               {"outer", pointsJson(app::hessTargets(app::kHessOuter))}})},
                       {"right", hessField(c->rightFixing)},
                       {"left", hessField(c->leftFixing)}});
}

} // namespace

// ---- Registration -------------------------------------------------------------------------------

void registerMotilityBindings(Bindings& b) {
    // The ops that change the model check their fields before they look it up, so a command with a
    // bad field is refused with nothing altered, and in a scene without a model the complaint
    // about the field comes first.
    b.addOp("model", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {"name"});
        const std::string name = choiceField(cmd, "name", {"seed", "clinical"});
        MotilityModel& m = modelOf(ctx);
        // The result of parseModel() is dereferenced without a test. That rests on choiceField()
        // having let through only the two words listed above, so a word added there must also be
        // one parseModel() knows.
        m.SetModel(*MotilityModel::parseModel(name));
        return modelState(m);
    });
    b.addOp("fixing", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {"eye"});
        const std::string eye = choiceField(cmd, "eye", {"right", "left", "auto"});
        MotilityModel& m = modelOf(ctx);
        // Only three words can reach this point, so the last arm stands for "auto" alone.
        m.SetFixing(eye == "right"  ? MotilityModel::fixingChoices::Right
                    : eye == "left" ? MotilityModel::fixingChoices::Left
                                    : MotilityModel::fixingChoices::Auto);
        return modelState(m);
    });
    b.addOp("headtilt", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {"degrees"});
        const double d = numberFromJson(requiredField(cmd, "degrees"), fieldLabel(cmd, "degrees"));
        // Written as a negated comparison so that a NaN, for which every comparison is false, is
        // refused too. The sentence below spells out the bounds as text and has to be changed
        // together with kMaxHeadRoll.
        if (!(std::abs(d) <= MotilityModel::kMaxHeadRoll))
            throw CommandError(fieldLabel(cmd, "degrees") + " must lie between -60 and 60 (got " +
                               describeValue(cmd.at("degrees")) + ")");
        MotilityModel& m = modelOf(ctx);
        m.SetHeadTilt(float(d));
        return modelState(m);
    });
    b.addOp("cover", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {"eye"});
        const std::string eye = choiceField(cmd, "eye", {"right", "left", "none"});
        MotilityModel& m = modelOf(ctx);
        // Fetched before anything is changed, so the op is refused as a whole when the cover test
        // is not open. The cover is then set through the cover test, and the reply is read from
        // the model.
        app::CoverTest& t = coverTestOf(ctx);
        t.CoverEye(eye == "right"  ? MotilityModel::covers::Right
                   : eye == "left" ? MotilityModel::covers::Left
                                   : MotilityModel::covers::None);
        return modelState(m);
    });
    b.addOp("prism", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {"eye", "pd", "base"});
        const std::string eye = choiceField(cmd, "eye", {"right", "left"});
        const json& pdField = requiredField(cmd, "pd");
        const double pd = numberFromJson(pdField, fieldLabel(cmd, "pd"));
        // The whole-number test comes first because int(pd) drops the fraction: 2.5 differs from
        // its floor, 2, and is refused here, where the cast alone would have looked up 2 instead.
        if (!(pd == std::floor(pd)) || !(pd == 0 || MotilityModel::isPrismStep(int(pd))))
            throw CommandError(fieldLabel(cmd, "pd") + " must be 0 (no prism) or a power of the prism bar: " + prismSteps() +
                               " (got " + describeValue(pdField) + ")");
        app::PrismBase base = app::PrismBase::Out;
        // A real prism must name its base. With pd 0 the base may be left out and Out is stored,
        // which the reply does not show since "prism" is then null; a base that is given is still
        // checked.
        if (pd != 0 || cmd.contains("base")) {
            const std::string b = choiceField(cmd, "base", {"in", "out", "up", "down"});
            base = b == "in" ? app::PrismBase::In : b == "out" ? app::PrismBase::Out : b == "up" ? app::PrismBase::Up : app::PrismBase::Down;
        }
        MotilityModel& m = modelOf(ctx);
        m.SetPrism({.rightEye = eye == "right", .dioptres = int(pd), .base = base});
        // The prism is set on the model directly, so a cover test in the scene is told afterwards
        // to catch up. Unlike "cover", this op does not require the cover test to be open.
        if (app::CoverTest* t = ctx.world.findObjectOfType<app::CoverTest>(true)) t->RefreshPrism();
        return modelState(m);
    });
    b.addOp("ninegaze", [](const json& cmd, const Context& ctx) {
        // An empty list allows no field besides "op".
        onlyFields(cmd, {});
        return nineGaze(modelOf(ctx));
    });
    b.addOp("hess", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {});
        return hess(modelOf(ctx));
    });

    b.addOp("diplopia", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {});
        return diplopiaJson(patientViewOf(ctx), modelOf(ctx));
    });

    b.describe<MotilityModel>("MotilityModel",
                              [](const MotilityModel& m, const Context&) { return modelState(m); });

    // Runs after the app's state section, which made the EYE objects.
    b.addStateSection([](json& state, const Context& ctx) {
        MotilityModel* m = ctx.world.findObjectOfType<MotilityModel>(true);
        // Without a model the section adds nothing, not even the patient's view, and the rest of
        // `state` stays as it was.
        if (!m) return;
        if (const auto* v = ctx.world.findObjectOfType<app::PatientView>(true))
            state["patientView"] = jsonObject({{"open", v->isOpen()}, {"shown", v->isShown()}});
        // Kept in a named variable because the iterators of the loop point into it.
        const json settings = modelState(*m);
        for (auto it = settings.begin(); it != settings.end(); ++it) state[it.key()] = it.value();
        // Tested first because [] on a non-const value would insert a null "eyes". The loop binds
        // by reference, so the deviation is written into `state` itself. An entry without a path,
        // or whose path leads to no object or to one without an Eye, is left without a deviation.
        if (state.contains("eyes"))
            for (auto& [side, eye] : state["eyes"].items())
                if (eye.contains("path"))
                    if (GameObject* o = ctx.world.find(eye["path"].get<std::string>()))
                        if (const Eye* e = o->getComponent<Eye>())
                            eye["deviation"] = deviationJson(m->currentDeviation(*e));
    });
}

} // namespace lv::driver
