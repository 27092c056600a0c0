// lorvane-cli's --render: draws the driver's World with the real renderer into an EGL
// surfaceless offscreen target, so that {"op":"screenshot","file":F} writes a PNG of the scene at
// the World's screen size. The frame is drawn when the screenshot is taken (from the World as it
// stands after the last step), so stepping stays as fast as without --render.
#pragma once

#include "driver/cli_options.hpp"
#include "driver/driver.hpp"
#include "render/offscreen.hpp"
#include "render/renderer.hpp"

#include <memory>
#include <string>

namespace cli {

class RenderExtension {
  public:
    lv::driver::CliFlag flag();
    // Makes the context and the renderer and sets the driver's screenshot hook when --render was
    // given; returns an empty string or what went wrong.
    std::string attach(lv::driver::Driver& driver);
    // Draws the World and writes the PNG; empty string on success.
    std::string screenshot(lv::World& world, const std::string& file);

  private:
    bool enabled_ = false;
    std::unique_ptr<render::Offscreen> target_;
    std::unique_ptr<render::Renderer> renderer_;
};

} // namespace cli
