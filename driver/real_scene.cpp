// Kept apart from driver.cpp so that programs which bring their own scene do not need the
// simulator's scene code.
#include "driver/driver.hpp"
#include "scene/scene.hpp"

namespace lv::driver {

std::unique_ptr<Driver> Driver::create(const Options& options, Config config) {
    return create(options, SceneBuilder(&scene::buildScene), config);
}

} // namespace lv::driver
