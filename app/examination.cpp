#include "app/examination.hpp"

#include "app/game_manager.hpp"

#include "engine/ui/controls.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

namespace app {

namespace {

void show(lv::FadingGroup* g, float alpha, bool live) {
    if (!g) return;
    g->alpha = alpha;
    g->interactable = live;
    g->blocksRaycasts = live;
}

lv::FadingGroup* groupOf(lv::RectTransform* r) {
    return r ? r->gameObject().getComponent<lv::FadingGroup>() : nullptr;
}

} // namespace

void Examination::start() {
    manager_ = world().findObjectOfType<GameManager>(true);
    if (!manager_) world().log.fault("Examination", "no GameManager; the examination views stay closed");
    show(chooser, 0, false);
    for (View& v : views) {
        show(v.panel, 0, false);
        if (v.panel) v.panel->gameObject().setActive(false);
        const std::string key = v.key;
        if (v.entry) v.entry->onClick.add([this, key] { OpenView(key); });
        if (v.back) v.back->onClick.add([this] { CloseView(); });
    }
    if (examineButton) examineButton->onClick.add([this] { OpenChooser(); });
    if (chooserClose) chooserClose->onClick.add([this] { CloseChooser(); });
    if (chooserDismiss) chooserDismiss->onClick.add([this] { CloseChooser(); });
}

bool Examination::fading() const {
    return world().isRunning(fade_);
}

Examination::View* Examination::find(const std::string& key) {
    for (View& v : views)
        if (v.key == key) return &v;
    return nullptr;
}

float Examination::fadeSeconds() const {
    const float t = manager_ ? manager_->slideTime : 0.5f;
    return world().services.reducedMotion ? t * lv::kReducedMotionShare : t;
}

void Examination::setRegularInterface(float alpha, bool interactable) {
    if (!manager_) return;
    for (lv::FadingGroup* g : {manager_->regularPanel, groupOf(manager_->topBar)}) {
        if (!g) continue;
        g->alpha = alpha;
        g->interactable = interactable;
    }
}

void Examination::setExamining() {
    if (manager_) manager_->examining = choosing_ || !open_.empty();
}

// ---- Requests -----------------------------------------------------------------------------------

void Examination::OpenChooser() {
    if (!manager_ || !chooser || fading() || choosing_ || !open_.empty()) return;
    if (!manager_->regularViewSettled() || manager_->slideCRT || manager_->notCentered) return;
    choosing_ = true;
    setExamining();
    setRegularInterface(1, false);
    fade_ = startRoutine(FadeChooser(true));
}

void Examination::CloseChooser() {
    if (!choosing_ || fading()) return;
    fade_ = startRoutine(FadeChooser(false));
}

void Examination::OpenView(const std::string& key) {
    View* v = find(key);
    if (!v || !v->panel || !choosing_ || fading()) return;
    choosing_ = false;
    open_ = key;
    setExamining();
    v->panel->gameObject().setActive(true);
    if (v->onOpen) v->onOpen();
    fade_ = startRoutine(FadeView(v, true));
}

void Examination::CloseView() {
    View* v = find(open_);
    if (!v || fading()) return;
    fade_ = startRoutine(FadeView(v, false));
}

// ---- Fades --------------------------------------------------------------------------------------

lv::Routine Examination::FadeChooser(bool in) {
    lv::World& w = world();
    const double start = w.clock.time;
    const float seconds = fadeSeconds();
    show(chooser, in ? 0.f : 1.f, false);
    while (seconds > 0 && w.clock.time <= start + seconds) {
        const float a = lv::clamp01(float((w.clock.time - start) / seconds));
        chooser->alpha = in ? a : 1 - a;
        co_await lv::EndOfFrame{};
    }
    show(chooser, in ? 1.f : 0.f, in);
    if (!in) {
        choosing_ = false;
        setExamining();
        setRegularInterface(1, true);
    }
}

lv::Routine Examination::FadeView(View* view, bool in) {
    lv::World& w = world();
    const double start = w.clock.time;
    const float seconds = fadeSeconds();
    const bool fromChooser = in && chooser && chooser->alpha > 0;
    show(view->panel, in ? 0.f : 1.f, false);
    if (fromChooser) chooser->interactable = chooser->blocksRaycasts = false;
    while (seconds > 0 && w.clock.time <= start + seconds) {
        const float a = lv::clamp01(float((w.clock.time - start) / seconds));
        const float shown = in ? a : 1 - a;
        view->panel->alpha = shown;
        if (fromChooser) chooser->alpha = 1 - a;
        setRegularInterface(1 - shown, false);
        co_await lv::EndOfFrame{};
    }
    show(view->panel, in ? 1.f : 0.f, in);
    if (fromChooser) show(chooser, 0, false);
    if (in) {
        setRegularInterface(0, false);
        co_return;
    }
    view->panel->gameObject().setActive(false);
    open_.clear();
    setExamining();
    setRegularInterface(1, true);
    if (view->onClosed) view->onClosed();
}

} // namespace app
