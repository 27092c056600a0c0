// The page's services: HTTP through the browser's fetch, the key-value store on localStorage,
// the URL opener, the platform the browser runs on and its network reachability.
//
// - WebHttp: every request becomes one fetch() whose outcome waits in a table on the JavaScript
//   side until poll() (once per frame) copies it into the HttpRequest. No cookies are sent
//   (credentials "omit"), nothing is cached, and a request that has not finished after
//   `timeoutMs` is aborted with an error. As on the desktop: only GET and POST to http and https
//   addresses are made (anything else is done at once with an error), and a status of 400 or
//   more sets `error` ("HTTP error 404") as well as `status` and `response`.
// - LocalStorageStore: values under "lorvane:" + key. Browsers in private modes may refuse
//   localStorage outright or throw on every access; makeStore() then falls back to memory and
//   logs one line. A value that does not fit (quota) makes set() return false.
// - BrowserUrlOpener: only http, https and mailto links are handed to the browser (a new tab,
//   without opener or referrer); anything else is refused with a log line. When the browser
//   blocks the new tab, the page shows the link for the user to follow.
#pragma once

#include "engine/log.hpp"
#include "engine/services.hpp"
#include "engine/url.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lv::web {

inline bool isHttpUrl(std::string_view url) { return hasScheme(url, "https://") || hasScheme(url, "http://"); }

class WebHttp : public HttpClient {
public:
    explicit WebHttp(double timeoutMs = 30000) : timeoutMs_(timeoutMs) {}
    std::shared_ptr<HttpRequest> start(const std::string& method, const std::string& url, const std::string& body,
                                       const std::string& contentType) override;
    void poll() override;
    size_t pendingCount() const { return pending_.size(); }

private:
    double timeoutMs_;
    int nextId_ = 1;
    std::vector<std::shared_ptr<HttpRequest>> pending_;
};

class LocalStorageStore : public KeyValueStore {
public:
    // True when localStorage can be written and read back now.
    static bool available();
    std::optional<std::string> get(const std::string& key) const override;
    bool set(const std::string& key, const std::string& value) override;
};

// localStorage when the browser allows it, otherwise memory (with one line in `log`).
std::unique_ptr<KeyValueStore> makeStore(Log& log);

class BrowserUrlOpener : public UrlOpener {
public:
    explicit BrowserUrlOpener(Log& log) : log_(log) {}
    void open(const std::string& url) override;
    // http:, https: and mailto: links, by their scheme (case-insensitive).
    static bool allowed(const std::string& url) { return isHttpUrl(url) || hasScheme(url, "mailto:"); }

private:
    Log& log_;
};

// Offers a link through navigator.share where the browser has it, else copies it to the clipboard
// (navigator.clipboard, else a selected text field and the copy command). Either way the page's
// own address takes the link first (history.replaceState: no navigation), so that the address bar
// holds it to copy by hand, and a reload reopens the case. A share sheet the user closes counts as
// shared (there is nothing to tell); the outcome arrives when the browser's promise settles.
class BrowserSharer : public LinkSharer {
public:
    void share(const std::string& title, const std::string& url, std::function<void(Outcome)> done) override;
    // The browser's answer for share number `id` (0 shared, 1 copied, 2 failed).
    static void settle(int id, int outcome);
};

// location.origin + location.pathname: the address links to the app start with.
std::string pageAddress();
// location.hash, with its "#".
std::string pageFragment();

// From the browser's user agent: Android, iOS (iPadOS reports itself as a Mac with touch), or
// other.
PlatformKind detectPlatform();
// navigator.onLine.
bool browserOnline();

} // namespace lv::web
