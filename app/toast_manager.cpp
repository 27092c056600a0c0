#include "app/toast_manager.hpp"

#include "engine/math.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

namespace app {

namespace {
struct Band {
    float low, high;
};
// Indexed by the enumeration values; Preserve has no entry.
constexpr Band kVertical[] = {{0.8f, 0.9f}, {0.1f, 0.2f}, {0.45f, 0.55f}};
constexpr Band kHorizontal[] = {{0.f, 1.f}, {0.125f, 0.875f}, {0.25f, 0.75f}, {0.375f, 0.625f}};
} // namespace

// Sits on each copy and tells the manager when the copy is deleted, however that comes about
// (its fade, the next toast, its parent's removal, the end of the world). Deletion, not
// onDestroy: a copy under an inactive parent never wakes, and onDestroy runs only for woken
// components.
class ToastManager::SpawnWatch : public lv::Component {
  public:
    LV_COMPONENT(ToastSpawnWatch)
    SpawnWatch(ToastManager* m, const lv::GameObject* c) : manager(m), copy(c) {}
    ~SpawnWatch() override {
        if (manager) manager->forget(copy);
    }
    ToastManager* manager;
    const lv::GameObject* copy;
};

ToastManager::~ToastManager() {
    if (singleton == this) singleton = nullptr;
    releaseWatch();
}

void ToastManager::awake() {
    if (singleton && singleton != this) {
        world().destroy(&gameObject());
        return;
    }
    singleton = this;
}

void ToastManager::onDestroy() {
    if (singleton == this) singleton = nullptr;
    releaseWatch();
}

void ToastManager::releaseWatch() {
    if (spawnedToast)
        if (auto* watch = spawnedToast->getComponent<SpawnWatch>()) watch->manager = nullptr;
}

void ToastManager::forget(const lv::GameObject* copy) {
    if (spawnedToast != copy) return;
    spawnedToast = nullptr;
    stopRoutine(messageCRT);
}

void ToastManager::removeSpawned() {
    if (!spawnedToast) return;
    lv::GameObject* old = spawnedToast;
    releaseWatch();
    spawnedToast = nullptr;
    old->setActive(false); // gone from the screen now; deleted at the end of the frame
    world().destroy(old);
}

lv::GameObject* ToastManager::checkedCopy(lv::GameObject* parent) {
    lv::World& w = world();
    if (toastTemplate.empty() || !w.resources.hasTemplate(toastTemplate)) {
        w.log.fault("ToastManager", toastTemplate.empty()
                                        ? "no toast template has been set. Cancelling toast"
                                        : "no toast template has been set (there is no template named \"" +
                                              toastTemplate + "\"). Cancelling toast");
        return nullptr;
    }
    lv::GameObject* copy = w.resources.instantiate(w, toastTemplate, parent);
    if (!copy) {
        w.log.fault("ToastManager", "the template \"" + toastTemplate + "\" made no object. Cancelling toast");
        return nullptr;
    }

    std::string problem;
    const std::string& name = copy->name;
    if (!copy->getComponent<lv::RectTransform>()) {
        problem = "the toast template \"" + name +
                  "\" has no RectTransform (layout rectangle). Cancelling toast";
    } else if (!copy->getComponent<lv::FadingGroup>()) {
        problem = "the toast template \"" + name + "\" has no FadingGroup. Cancelling toast";
    } else if (messagePath.empty()) {
        if (!copy->getComponent<lv::Text>())
            problem = "the toast template \"" + name +
                      "\" has no Text element. Add one, or specify a different message path.";
    } else {
        lv::GameObject* holder = copy->find(messagePath);
        if (!holder || !holder->getComponent<lv::Text>())
            problem =
                "There is no text component at the path \"" + name + messagePath +
                "\". Make sure that the child exists and has a Text element, or specify a different path.";
    }
    if (problem.empty()) return copy;

    w.log.fault("ToastManager", problem);
    copy->setActive(false);
    w.destroy(copy);
    return nullptr;
}

void ToastManager::NewToast(const std::string& message, lv::GameObject* parentObj,
                            toastVerticalPositions position, toastHorizontalSize stretching, float duration) {
    lv::GameObject* copy = checkedCopy(parentObj);
    if (!copy) return;
    stopRoutine(messageCRT);
    removeSpawned();
    messageCRT = startRoutine(FadeMessage(message, parentObj, position, stretching, duration, copy));
}

// parentObj is where `copy` was built; the copy is made before the previous toast is removed so
// that a failed template check can leave that toast alone.
lv::Routine ToastManager::FadeMessage(std::string message, lv::GameObject* /*parentObj*/,
                                      toastVerticalPositions position, toastHorizontalSize size,
                                      float duration, lv::GameObject* copy) {
    spawnedToast = copy;
    copy->addComponent<SpawnWatch>(this, copy);

    auto* rect = copy->getComponent<lv::RectTransform>();
    auto v = static_cast<std::int32_t>(position);
    auto h = static_cast<std::int32_t>(size);
    if (v >= 0 && v < 3) {
        rect->anchorMin.y = kVertical[v].low;
        rect->anchorMax.y = kVertical[v].high;
    }
    if (h >= 0 && h < 4) {
        rect->anchorMin.x = kHorizontal[h].low;
        rect->anchorMax.x = kHorizontal[h].high;
    }
    rect->setOffsets({0, 0}, {0, 0});

    lv::GameObject* holder = messagePath.empty() ? copy : copy->find(messagePath);
    holder->getComponent<lv::Text>()->text = std::move(message);

    auto* group = copy->getComponent<lv::FadingGroup>();
    group->alpha = 1;
    const double startTime = world().clock.time;
    const double endTime = startTime + duration;

    while (world().clock.time <= endTime) {
        const float a =
            duration > 0 ? lv::clamp(float((world().clock.time - startTime) / duration), 0.f, 1.f) : 0.f;
        group->alpha = 1.f - a;
        co_await lv::EndOfFrame{};
    }
    removeSpawned();
}

} // namespace app
