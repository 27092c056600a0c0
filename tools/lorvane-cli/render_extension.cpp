#include "tools/lorvane-cli/render_extension.hpp"

namespace cli {

lv::driver::CliFlag RenderExtension::flag() {
    return {"--render", false,
            "draw with the renderer offscreen (EGL) so that \"screenshot\" writes PNG files",
            [this](const std::string&) {
                enabled_ = true;
                return std::string();
            }};
}

std::string RenderExtension::attach(lv::driver::Driver& driver) {
    if (!enabled_) return {};
    const lv::Clock& c = driver.world().clock;
    target_ = std::make_unique<render::Offscreen>();
    std::string err;
    if (!target_->create(c.screenWidth, c.screenHeight, &err)) return "--render: " + err;
    renderer_ = std::make_unique<render::Renderer>();
    if (!renderer_->init(&err)) return "--render: " + err;
    driver.screenshotHook = [this, &driver](const std::string& file) {
        return screenshot(driver.world(), file);
    };
    return {};
}

std::string RenderExtension::screenshot(lv::World& world, const std::string& file) {
    std::string err;
    if (!target_->resize(world.clock.screenWidth, world.clock.screenHeight, &err)) return err;
    if (!render::renderToPng(*renderer_, world, *target_, file, &err)) return err;
    return {};
}

} // namespace cli
