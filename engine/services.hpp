// Service interfaces the simulator talks to the outside world through, and the in-memory forms
// that tests and the headless driver use. The shells (desktop, web) provide the real ones.
//
// - HttpClient: a request is started and then polled once per frame: `done`, `error` (empty on
//   success), `status`, `response`. ScriptedHttp records requests and answers them on demand.
//   Real clients speak https only and cap answers at kMaxHttpResponseBytes.
// - KeyValueStore: text values by key; MemoryStore keeps them in memory.
// - UrlOpener: hands a web or mail link to the system; RecordingUrlOpener keeps the list.
// - LinkSharer: offers a link through the share sheet or the clipboard; RecordingSharer keeps
//   the list. appAddress: the address that links to the app start with.
// - Platform, network reachability and the local date and time.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

struct HttpRequest {
    int id = 0;
    std::string method; // "GET" or "POST"
    std::string url;
    std::string body;
    std::string contentType;
    bool done = false;
    std::string error;
    int status = 0; // 0: the transport gives no status (a scripted answer without one)
    std::string response;
    // A status was given and it is not a success (2xx).
    bool refused() const { return status != 0 && (status < 200 || status > 299); }
};

// A request as a client starts it, not yet done.
inline std::shared_ptr<HttpRequest> newHttpRequest(int id, const std::string& method, const std::string& url,
                                                   const std::string& body, const std::string& contentType) {
    auto r = std::make_shared<HttpRequest>();
    r->id = id;
    r->method = method;
    r->url = url;
    r->body = body;
    r->contentType = contentType;
    return r;
}

// The largest answer a client hands over: the app asks only for a version file and a feedback
// reply, both a few bytes. A longer answer (counted after decompression) ends the request with
// an error and no response.
inline constexpr size_t kMaxHttpResponseBytes = 64 * 1024;

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual std::shared_ptr<HttpRequest> start(const std::string& method, const std::string& url,
                                               const std::string& body = {},
                                               const std::string& contentType = {}) = 0;
    // Called once per frame by the shell to move transfers on.
    virtual void poll() {}
};

class ScriptedHttp : public HttpClient {
  public:
    std::shared_ptr<HttpRequest> start(const std::string& method, const std::string& url,
                                       const std::string& body, const std::string& contentType) override {
        auto r = newHttpRequest(int(requests.size()) + 1, method, url, body, contentType);
        requests.push_back(r);
        return r;
    }
    std::vector<std::shared_ptr<HttpRequest>> requests;
};

class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<std::string> get(const std::string& key) const = 0;
    // Returns false when the value could not be stored (the caller reports it).
    virtual bool set(const std::string& key, const std::string& value) = 0;
};

class MemoryStore : public KeyValueStore {
  public:
    std::optional<std::string> get(const std::string& key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool set(const std::string& key, const std::string& value) override {
        values[key] = value;
        return true;
    }
    std::map<std::string, std::string> values;
};

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

class RecordingUrlOpener : public UrlOpener {
  public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Hands a link to the system's share sheet where there is one, and copies it otherwise. The
// outcome arrives through `done`, on the frame loop's thread, during the call or in a later frame.
class LinkSharer {
  public:
    enum class Outcome { Shared, Copied, Failed };
    virtual ~LinkSharer() = default;
    virtual void share(const std::string& title, const std::string& url, std::function<void(Outcome)> done) = 0;
};

// Keeps what it was given and answers at once with `outcome`.
class RecordingSharer : public LinkSharer {
  public:
    void share(const std::string&, const std::string& url, std::function<void(Outcome)> done) override {
        shared.push_back(url);
        if (done) done(outcome);
    }
    std::vector<std::string> shared;
    Outcome outcome = Outcome::Copied;
};

enum class PlatformKind { Other, Android, IOS };

// A local calendar date and time, to the second.
struct LocalDateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool operator==(const LocalDateTime&) const = default;
    // "MM/dd/yyyy".
    std::string formatDate() const;
    // Parses "MM/dd/yyyy" exactly; nullopt for anything else or an impossible date.
    static std::optional<LocalDateTime> parseDate(const std::string& text);
    // Parses "yyyy-MM-ddTHH:mm:ss".
    static std::optional<LocalDateTime> parseIso(const std::string& text);
    // Days since 1970-01-01 of the date part.
    long daysSinceEpoch() const;
    LocalDateTime plusSeconds(double s) const;
};

class LocalClock {
  public:
    virtual ~LocalClock() = default;
    virtual LocalDateTime now() const = 0;
};

// The shells' clock: the operating system's local time.
class SystemLocalClock : public LocalClock {
  public:
    LocalDateTime now() const override;
};

// A translation of the interface's texts, keyed by the English text the app uses (English is
// the source and needs no catalogue). `entries` are sorted by key; a text without an entry shows
// as it is.
struct TextCatalogue {
    const char* language = "en"; // the language's code ("de")
    const char* name = "English"; // its own name for itself ("Deutsch")
    std::vector<std::pair<std::string_view, std::string_view>> entries;
    std::string_view lookup(std::string_view english) const;
};

struct Services {
    std::unique_ptr<HttpClient> http = std::make_unique<ScriptedHttp>();
    std::unique_ptr<KeyValueStore> store = std::make_unique<MemoryStore>();
    std::unique_ptr<UrlOpener> urls = std::make_unique<RecordingUrlOpener>();
    std::unique_ptr<LocalClock> localClock;
    std::unique_ptr<LinkSharer> sharer = std::make_unique<RecordingSharer>();
    // The app's own address, without query or fragment: shared links open it. The page puts its
    // own there; elsewhere it is the published page.
    std::string appAddress = "https://lorvane.app/";
    PlatformKind platform = PlatformKind::Other;
    bool networkReachable = true;
    // The user asked the system for less motion: transitions are shortened to
    // kReducedMotionShare of their time, and nothing breathes or flashes.
    bool reducedMotion = false;
    // The texts' language: null for English. Not owned (catalogues are static data).
    const TextCatalogue* catalogue = nullptr;
    // The languages the system prefers, best first, as codes with optional regions ("de-AT").
    std::vector<std::string> preferredLanguages;
    // Writes what is drawn as a PNG named `file` (a download on the page); "" on success, else
    // the reason. Set by the automation driver to its screenshot path; empty where nothing draws.
    std::function<std::string(const std::string& file)> saveScreenshot;
};

// `english` in the services' current language.
inline std::string_view localize(const Services& s, std::string_view english) {
    return s.catalogue ? s.catalogue->lookup(english) : english;
}

inline constexpr float kReducedMotionShare = 0.25f;

} // namespace lv
