#include "platform/desktop/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace desktop {

bool isOpenableUrl(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https" && scheme != "mailto") return false;
    if (scheme != "mailto" && url.compare(colon, 3, "://") != 0) return false;
    if (url.size() <= colon + (scheme == "mailto" ? 1 : 3)) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

void SystemUrlOpener::open(const std::string& url) {
    // A link is outside input: each refusal and each failed launch is logged, not only the first.
    if (!isOpenableUrl(url)) {
        log_.error("Refusing to open \"" + url + "\": only http, https and mailto links are opened");
        return;
    }
    std::string program = program_, arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log_.error("Cannot open \"" + url + "\": " + program_ + ": " + std::strerror(rc));
        return;
    }
    // Reap the child without holding up the frame.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace desktop
