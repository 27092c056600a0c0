// The simulator's own components as the driver sees them (see app_bindings.cpp).
#pragma once

#include "driver/bindings.hpp"

namespace app {
class Eye;
}

namespace lv::driver {

void registerAppBindings(Bindings& bindings);
// The eyes' lids, blinking and pupils, and the toasts (presentation_bindings.cpp); registered
// after registerAppBindings, whose EYE objects it completes.
void registerPresentationBindings(Bindings& bindings);

// The light groups, the credits roll and the feedback panel (overlay_bindings.cpp).
void registerOverlayBindings(Bindings& bindings);
// The motility model: the ops `model`, `fixing`, `headtilt` and `ninegaze`, its part of `state`
// and each EYE's `deviation` (motility_bindings.cpp); registered after registerAppBindings.
void registerMotilityBindings(Bindings& bindings);
void registerExaminationBindings(Bindings& bindings);
// The case library: the ops `cases`, `case`, `link`, `open` and `shared`, and the `cases` part
// of `state` (case_bindings.cpp).
void registerCaseBindings(Bindings& bindings);
// The EYE object of `state` (and the "Eye" entry of `get`).
json describeEye(const app::Eye& eye, const Context& ctx);

} // namespace lv::driver
