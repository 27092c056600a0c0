// The simulator's own components as the driver sees them (see app_bindings.cpp).
#pragma once

#include "driver/bindings.hpp"

namespace app {
class Eye;
}

namespace lv::driver {

void registerAppBindings(Bindings& bindings);
// The EYE object of `state` (and the "Eye" entry of `get`).
json describeEye(const app::Eye& eye, const Context& ctx);

} // namespace lv::driver
