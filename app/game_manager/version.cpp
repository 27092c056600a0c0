// The check of the installed version against the published one, and the download of the
// published package.
//
// Both URLs are made from the distributionServer setting and fixed paths only; a setting that is
// not an https address with a plain host (lv::httpsOrigin) is refused with a log line (no request
// is made, nothing is opened). The version file holds one decimal number. A failed request, an
// answer other than 2xx, or a text that is not one number is logged and hides the whole notice:
// a check that cannot tell leaves neither a touch shield over the app nor a claim of a newer
// version.
#include "app/game_manager.hpp"

#include "engine/url.hpp"
#include "engine/world.hpp"

#include <cerrno>
#include <cstdlib>

namespace app {

namespace {

constexpr const char* kVersionPath = "/lorvane-mobile/version.txt";
constexpr const char* kAndroidPath = "/lorvane-mobile/android/";
constexpr const char* kAndroidPackage = "lorvane.apk";
constexpr const char* kIosPath = "/lorvane-mobile/ios";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The whole text as one decimal number, white space around it allowed.
std::optional<float> parseVersion(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    if (b == e) return std::nullopt;
    const std::string body = text.substr(b, e - b);
    // Only plain decimal notation: digits, one point, a sign in front.
    bool digit = false, point = false;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else if ((c == '-' || c == '+') && i == 0)
            continue;
        else
            return std::nullopt;
    }
    if (!digit) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(body.c_str(), &end);
    if (errno == ERANGE || end != body.c_str() + body.size()) return std::nullopt;
    return v;
}

std::string serverBase(const std::string& setting) {
    return lv::httpsOrigin(setting).value_or(std::string());
}

} // namespace

std::string GameManager::VersionFileUrl() const {
    const std::string base = serverBase(distributionServer);
    return base.empty() ? std::string() : base + kVersionPath;
}

std::string GameManager::PackageUrl(lv::PlatformKind platform) const {
    const std::string base = serverBase(distributionServer);
    if (base.empty()) return {};
    switch (platform) {
    case lv::PlatformKind::Android:
        return base + kAndroidPath + kAndroidPackage;
    case lv::PlatformKind::IOS:
        return base + kIosPath;
    case lv::PlatformKind::Other:
        break;
    }
    return {};
}

void GameManager::StartVersionCheck() {
    startRoutine(VersionCheck());
}

lv::Routine GameManager::VersionCheck() {
    lv::World& w = world();
    // A check that cannot tell hides the whole notice, touch shield included. The reason is an
    // answer from the network, logged at every check rather than once.
    auto giveUp = [this, &w](const std::string& why) {
        w.log.error("Version check: " + why);
        if (lv::GameObject* panel = gameObject().require("Blocker Panel")) panel->setActive(false);
    };
    const std::string url = VersionFileUrl();
    if (url.empty()) {
        giveUp("the distribution server \"" + distributionServer + "\" is not an https address with a plain host");
        co_return;
    }
    std::shared_ptr<lv::HttpRequest> request = w.services.http->start("GET", url);
    while (request && !request->done) co_await lv::EndOfFrame{};

    if (!request) {
        giveUp(url + " could not be requested");
        co_return;
    }
    if (!request->error.empty()) {
        giveUp(url + " failed: " + request->error);
        co_return;
    }
    if (request->refused()) {
        giveUp(url + " answered with status " + std::to_string(request->status));
        co_return;
    }
    const std::optional<float> published = parseVersion(request->response);
    if (!published) {
        giveUp("the version file at " + url + " holds no number");
        co_return;
    }

    lv::GameObject* panel = gameObject().require("Blocker Panel");
    if (!panel) co_return;
    if (*published <= version) {
        panel->setActive(false);
    } else if (lv::GameObject* blocker = panel->require("Blocker")) {
        blocker->setActive(false);
    }
}

void GameManager::Download() {
    lv::World& w = world();
    const lv::PlatformKind platform = w.services.platform;
    if (platform == lv::PlatformKind::Other) return;
    const std::string url = PackageUrl(platform);
    if (url.empty()) {
        return w.log.fault("Download", "the distribution server \"" + distributionServer +
                                           "\" is not an https address with a plain host");
    }
    w.services.urls->open(url);
}

} // namespace app
