// The resource registry: materials and object templates loaded by name
// ("Materials/Transparent Skin", "Flashlight"). The scene registers them when it is built;
// instantiate() builds a fresh copy of a template under a parent and runs its creation steps.
#pragma once

#include "engine/render_data.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace lv {

class World;

class Resources {
  public:
    using TemplateFn = std::function<GameObject*(World&, GameObject* parent)>;

    void addMaterial(const std::string& name, std::shared_ptr<Material> m) {
        materials_[name] = std::move(m);
    }
    std::shared_ptr<Material> material(const std::string& name) const {
        auto it = materials_.find(name);
        return it == materials_.end() ? nullptr : it->second;
    }
    void addTemplate(const std::string& name, TemplateFn fn) { templates_[name] = std::move(fn); }
    bool hasTemplate(const std::string& name) const { return templates_.count(name) > 0; }
    // Builds the template under `parent` (a root when null); nullptr for an unknown name.
    GameObject* instantiate(World& world, const std::string& name, GameObject* parent) const;

  private:
    std::map<std::string, std::shared_ptr<Material>> materials_;
    std::map<std::string, TemplateFn> templates_;
};

} // namespace lv
