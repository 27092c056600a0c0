// PointerQueryModule: the scene's pointer input module. It is the toolkit's standard module,
// unchanged, plus one query: which interface element a pointer was over at its last event. The
// controller asks it when a touch begins, to tell touches on controls from touches for the eyes.
//
// Contract
// - CurrentInput() returns the kept instance. When there is none, or its object has left the
//   scene, it looks again at the current event system's input module, keeps it when it is a
//   PointerQueryModule, and otherwise writes one error line and returns nullptr; the lookup (and
//   the line) repeat at the next call.
// - ObjectUnderPointer(id) is the element recorded at pointer id's last event, nullptr when the
//   module has no record for that id.
// - ObjectUnderPointer() asks for the primary pointer: the pointer whose event came last. (The
//   mouse's id, -1, is also what a touch device never produces, so asking for -1 literally would
//   make every touch look as if it began on nothing.)
// - Frame loop thread only; the kept instance is class-wide and is dropped by ResetClassState()
//   (the scene builder calls it for every new World).
#pragma once

#include "engine/ui/event_system.hpp"

namespace app {

class PointerQueryModule : public lv::PointerInputModule {
  public:
    LV_COMPONENT(PointerQueryModule)

    // The module of `world`'s current event system, kept once found.
    static PointerQueryModule* CurrentInput(lv::World& world);

    lv::GameObject* ObjectUnderPointer(int pointerId) const;
    lv::GameObject* ObjectUnderPointer() const;

    void onDestroy() override;
    static void ResetClassState() {
        currentInput = nullptr;
        currentInputObject = nullptr;
    }

    static inline PointerQueryModule* currentInput = nullptr;

  private:
    // The object that carried currentInput when it was kept: checked by address, never followed,
    // so a module whose World has gone is dropped without being touched.
    static inline const lv::GameObject* currentInputObject = nullptr;
};

} // namespace app
