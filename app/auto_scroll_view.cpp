#include "app/auto_scroll_view.hpp"

#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace app {

const char* toString(AutoScrollView::states s) {
    switch (s) {
    case AutoScrollView::states::WaitingToScroll:
        return "WaitingToScroll";
    case AutoScrollView::states::Scrolling:
        return "Scrolling";
    case AutoScrollView::states::WaitingForFade:
        return "WaitingForFade";
    case AutoScrollView::states::FadingOut:
        return "FadingOut";
    case AutoScrollView::states::WaitingToFadeIn:
        return "WaitingToFadeIn";
    case AutoScrollView::states::FadingIn:
        return "FadingIn";
    }
    return "?";
}

void AutoScrollView::start() {
    lv::GameObject& self = gameObject();
    sr = self.getComponent<lv::ScrollView>();
    cg = self.getComponent<lv::FadingGroup>();
    if (lv::GameObject* content = self.require("Viewport/Content"))
        contentObj = content->getComponent<lv::RectTransform>();
    const std::string where = "AutoScrollView on " + self.path();
    if (!sr) world().log.fault(where, "no scroll view");
    if (!cg) world().log.fault(where, "no fading group");
    if (!contentObj) world().log.fault(where, "Viewport/Content has no rectangle");
    if (contentObj) CheckIfScrollNecessary();
}

void AutoScrollView::CheckIfScrollNecessary() {
    bigEnoughToScroll = contentObj->rect().height() > float(pixelHeight);
}

float AutoScrollView::fadeFraction() const {
    return std::clamp(float((world().clock.time - fadeStartTime) / fadeTime), 0.f, 1.f);
}

void AutoScrollView::ResetScollView() {
    if (sr) sr->setNormalizedPosition({1, 1});
    currentState = states::FadingIn;
    timeWaited = 0;
    fadeStartTime = float(world().clock.time);
}

void AutoScrollView::onPointerDown(const lv::PointerEventData& e) {
    if (std::find(holders_.begin(), holders_.end(), e.pointerId) == holders_.end())
        holders_.push_back(e.pointerId);
    if (!cg) return;
    switch (currentState) {
    case states::FadingOut:
    case states::WaitingToFadeIn:
    case states::FadingIn:
        cg->alpha = 1;
        currentState = states::WaitingToScroll;
        timeWaited = 0;
        break;
    default:
        break;
    }
}

void AutoScrollView::onPointerUp(const lv::PointerEventData& e) {
    std::erase(holders_, e.pointerId);
    if (held() || !sr) return;
    if (currentState == states::WaitingForFade && sr->normalizedPosition().y > 0) currentState = states::Scrolling;
}

void AutoScrollView::update() {
    if (pauseScrolling || held() || !sr || !cg || !contentObj) return;
    CheckIfScrollNecessary();
    const float dt = world().clock.deltaTime;
    const float now = float(world().clock.time);
    switch (currentState) {
    case states::WaitingToScroll:
        timeWaited += dt;
        if (timeWaited >= scrollDelay && bigEnoughToScroll) currentState = states::Scrolling;
        break;
    case states::Scrolling: {
        lv::Vec2 p = sr->normalizedPosition();
        sr->setNormalizedPosition({p.x, p.y - dt * scrollSpeed});
        if (sr->normalizedPosition().y <= 0) {
            currentState = states::WaitingForFade;
            timeWaited = 0;
        }
        break;
    }
    case states::WaitingForFade:
        timeWaited += dt;
        if (timeWaited >= fadeDelay) {
            currentState = states::FadingOut;
            fadeStartTime = now;
        }
        break;
    case states::FadingOut:
        cg->alpha = 1 - fadeFraction();
        if (cg->alpha <= 0) {
            currentState = states::WaitingToFadeIn;
            sr->setNormalizedPosition({1, 1});
            timeWaited = 0;
        }
        break;
    case states::WaitingToFadeIn:
        timeWaited += dt;
        if (timeWaited >= endDelay) {
            currentState = states::FadingIn;
            fadeStartTime = now;
        }
        break;
    case states::FadingIn:
        cg->alpha = fadeFraction();
        if (cg->alpha >= 1) {
            currentState = states::WaitingToScroll;
            timeWaited = 0;
        }
        break;
    }
}

} // namespace app
