// What the driver knows of the light groups, the credits roll and the feedback panel: their
// operations for `call` (targets "LightLerper", "AutoScrollView", "FeedbackPanel"), their `get`
// entries, and the `state` section "lights" (the intensity of every light, group by group, in
// sibling order).
#include "driver/app_bindings.hpp"

#include "app/auto_scroll_view.hpp"
#include "app/feedback_panel.hpp"
#include "app/light_lerper.hpp"
#include "engine/render_data.hpp"
#include "engine/services.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/world.hpp"

namespace lv::driver {

namespace {

using app::AutoScrollView;
using app::FeedbackPanel;
using app::LightLerper;

// The registered instance is preferred; the search of the world serves a scene whose lerper has
// not set the singleton. The result can be null, which the state section tests for.
LightLerper* lightLerper(World& world) {
    if (LightLerper::singleton) return LightLerper::singleton;
    return world.findObjectOfType<LightLerper>(true);
}

// The groups as the scene holds them now: each child of the light root, its lights' intensities.
json liveLights(const LightLerper& lerper) {
    json out = json::object();
    for (const auto& group : lerper.gameObject().children()) {
        if (out.contains(group->name)) continue; // a repeated group: the first one is the group
        // Children without a Light are passed over, so an index into this array counts lights, not
        // children. A group with no lights still appears, as an empty array. Only direct children
        // of the group are looked at.
        json intensities = json::array();
        for (const auto& child : group->children())
            if (auto* light = child->getComponent<Light>()) intensities.push_back(num(light->intensity));
        out[group->name] = intensities;
    }
    return out;
}

// These are the intensities the lerper holds in its own table, whereas liveLights() reads the
// Light components, so the two may differ. The groups go into an array, not an object, which keeps
// the table's order and would keep a repeated name.
json storedGroups(const LightLerper& lerper) {
    json groups = json::array();
    for (const auto& [name, lights] : lerper.groups) {
        json list = json::array();
        for (const auto& [light, intensity] : lights)
            list.push_back(jsonObject({{"name", light}, {"intensity", num(intensity)}}));
        groups.push_back(jsonObject({{"name", name}, {"lights", list}}));
    }
    return groups;
}

} // namespace

// The lambdas capture nothing: the object arrives as an argument or is looked up through the
// context when a request comes in. Registration therefore needs no scene, and no pointer to a
// scene object is kept between requests.
void registerOverlayBindings(Bindings& b) {
    b.enumeration<AutoScrollView::states>("states",
                                          {{"WaitingToScroll", AutoScrollView::states::WaitingToScroll},
                                           {"Scrolling", AutoScrollView::states::Scrolling},
                                           {"WaitingForFade", AutoScrollView::states::WaitingForFade},
                                           {"FadingOut", AutoScrollView::states::FadingOut},
                                           {"WaitingToFadeIn", AutoScrollView::states::WaitingToFadeIn},
                                           {"FadingIn", AutoScrollView::states::FadingIn}});

    // ---- LightLerper ----------------------------------------------------------------------------
    b.method("LightLerper", "LerpBetweenGroups", &LightLerper::LerpBetweenGroups);
    b.method("LightLerper", "InstantChangeGroups", &LightLerper::InstantChangeGroups);
    b.describe<LightLerper>("LightLerper", [](const LightLerper& l, const Context&) {
        // "registered" tells whether the instance described is the one the singleton points to,
        // which is also the one the "lights" section would report on.
        return jsonObject({{"registered", LightLerper::singleton == &l},
                           {"defaultMode", l.defaultMode},
                           {"transitionTime", num(l.transitionTime)},
                           {"groups", storedGroups(l)}});
    });
    b.addStateSection([](json& state, const Context& ctx) {
        // With no lerper in the world the key is left out altogether, so a reader must allow for
        // its absence.
        if (LightLerper* l = lightLerper(ctx.world)) state["lights"] = liveLights(*l);
    });

    // ---- AutoScrollView -------------------------------------------------------------------------
    b.method("AutoScrollView", "ResetScollView", &AutoScrollView::ResetScollView);
    b.describe<AutoScrollView>("AutoScrollView", [](const AutoScrollView& a, const Context& ctx) {
        // The state goes through the bindings' enumeration table, filled at the top of this
        // function, so a state added to the enumeration needs an entry there as well.
        json j = jsonObject({{"currentState", ctx.bindings.enumToJson(a.currentState)},
                             {"timeWaited", num(a.timeWaited)},
                             {"fadeStartTime", num(a.fadeStartTime)},
                             {"pauseScrolling", a.pauseScrolling},
                             {"bigEnoughToScroll", a.bigEnoughToScroll},
                             {"scrollSpeed", num(a.scrollSpeed)},
                             {"fadeTime", num(a.fadeTime)},
                             {"scrollDelay", num(a.scrollDelay)},
                             {"fadeDelay", num(a.fadeDelay)},
                             {"endDelay", num(a.endDelay)},
                             {"pixelHeight", a.pixelHeight}});
        // "position" is the only key that depends on the scroll view being set: without one it is
        // missing, not null. When present it is an array of two numbers.
        if (a.sr) j["position"] = toJson(a.sr->normalizedPosition());
        return j;
    });

    // ---- FeedbackPanel --------------------------------------------------------------------------
    b.method("FeedbackPanel", "StarHoverStart", &FeedbackPanel::StarHoverStart);
    b.method("FeedbackPanel", "StarHoverStop", &FeedbackPanel::StarHoverStop);
    b.method("FeedbackPanel", "SetRating", &FeedbackPanel::SetRating);
    b.method("FeedbackPanel", "CheckIfCanSubmit", &FeedbackPanel::CheckIfCanSubmit);
    b.method("FeedbackPanel", "SendFeedback", &FeedbackPanel::SendFeedback);
    b.method("FeedbackPanel", "DirectEmail", &FeedbackPanel::DirectEmail);
    b.method("FeedbackPanel", "OpenFeedbackScreen", &FeedbackPanel::OpenFeedbackScreen);
    b.method("FeedbackPanel", "CloseFeedbackScreen", &FeedbackPanel::CloseFeedbackScreen);
    // The panel's settings, as a scene would store them.
    b.function<FeedbackPanel>("FeedbackPanel", "setFeedbackServerAddress",
                              [](FeedbackPanel& f, std::string address) { f.feedbackServerAddress = address; });
    // The address is stored as given, with no check of its form; the `get` entry below reads the
    // same field back.
    b.function<FeedbackPanel>("FeedbackPanel", "setFeedbackMailAddress",
                              [](FeedbackPanel& f, std::string address) { f.feedbackMailAddress = address; });
    b.describe<FeedbackPanel>("FeedbackPanel", [](const FeedbackPanel& f, const Context&) {
        // previousRating is a static member, so it is shared by all panels, while "rating" belongs
        // to this one. "notice" is null when no notice is shown, which keeps that apart from a
        // notice with empty text. "submitShown" is false both for a hidden button and for a panel
        // that has none; the pointer is tested first, so activeSelf() is not called on null.
        json j = jsonObject({{"rating", f.rating},
                             {"previousRating", FeedbackPanel::previousRating},
                             {"recipients", f.recipients},
                             {"subject", f.subject},
                             {"feedbackServerAddress", f.feedbackServerAddress},
                             {"feedbackMailAddress", f.feedbackMailAddress},
                             {"open", f.isOpen()},
                             {"form", f.formShown()},
                             {"notice", f.noticeShown() ? json(f.noticeText()) : json(nullptr)},
                             {"sending", f.submissionPending()},
                             {"submitShown", f.submitButton && f.submitButton->activeSelf()}});
        return j;
    });
}

} // namespace lv::driver
