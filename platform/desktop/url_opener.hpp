// The desktop's URL opener: hands a web or mail link to the desktop's handler (xdg-open).
//
// Only http:, https: and mailto: links are opened; anything else is refused with a log line.
// The link goes to xdg-open as one argument of a spawned process (no shell is involved, so no
// character of the link is interpreted); the child is reaped in the background.
#pragma once

#include "engine/log.hpp"
#include "engine/services.hpp"

#include <string>

namespace desktop {

// True for a link with the scheme http, https or mailto (case-insensitive) and no control
// characters.
bool isOpenableUrl(const std::string& url);

class SystemUrlOpener : public lv::UrlOpener {
  public:
    explicit SystemUrlOpener(lv::Log& log, std::string program = "xdg-open")
        : log_(log), program_(std::move(program)) {}
    void open(const std::string& url) override;

  private:
    lv::Log& log_;
    std::string program_;
};

} // namespace desktop
