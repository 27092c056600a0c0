#include "app/pointer_query_module.hpp"

namespace app {

PointerQueryModule* PointerQueryModule::CurrentInput(lv::World& world) {
    if (currentInput) {
        bool alive = lv::isInScene(world, currentInputObject);
        if (alive) {
            alive = false;
            for (auto* m : currentInputObject->getComponents<PointerQueryModule>())
                alive = alive || m == currentInput;
        }
        if (!alive) ResetClassState();
    }
    if (!currentInput) {
        lv::EventSystem* system = lv::EventSystem::current(world);
        lv::PointerInputModule* module = system ? system->currentInputModule() : nullptr;
        currentInput = dynamic_cast<PointerQueryModule*>(module);
        currentInputObject = currentInput ? &currentInput->gameObject() : nullptr;
        // Logged at every use, as the lookup itself is repeated: a module added later is found.
        if (!currentInput)
            world.log.error("PointerQueryModule: the event system has no PointerQueryModule as its input module");
    }
    return currentInput;
}

lv::GameObject* PointerQueryModule::ObjectUnderPointer(int pointerId) const {
    return objectUnderPointer(pointerId);
}

lv::GameObject* PointerQueryModule::ObjectUnderPointer() const {
    return objectUnderPointer(lastPointerId());
}

void PointerQueryModule::onDestroy() {
    if (currentInput == this) ResetClassState();
}

} // namespace app
