#include "engine/resources.hpp"

#include "engine/world.hpp"

namespace lv {

GameObject* Resources::instantiate(World& world, const std::string& name, GameObject* parent) const {
    auto it = templates_.find(name);
    if (it == templates_.end()) return nullptr;
    GameObject* o = it->second(world, parent);
    world.awakePending();
    return o;
}

} // namespace lv
