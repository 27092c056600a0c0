#include "platform/web/web_services.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>

// ---- The JavaScript halves ----------------------------------------------------------------------

// Strings cross as UTF-8; strings handed to C++ are allocated with
// malloc and freed here.

// The answer is read up to maxBytes (counted as received, after the browser's decompression); a
// longer one, or one whose Content-Length says so, ends the request with an error and no text.
// An https request never ends on a plain http address after redirects.
EM_JS(void, lv_http_begin,
      (int id, const char* method, const char* url, const char* body, const char* contentType, double timeoutMs,
       double maxBytes), {
          const table = Module.lvHttp || (Module.lvHttp = new Map());
          const entry = {done: false, status: 0, text: "", error: ""};
          table.set(id, entry);
          const headers = {};
          const type = UTF8ToString(contentType);
          if (type) headers["Content-Type"] = type;
          const init = {method: UTF8ToString(method), headers: headers, credentials: "omit", cache: "no-store",
                        redirect: "follow"};
          const text = UTF8ToString(body);
          if (text.length > 0) init.body = text;
          let timer = 0;
          let controller = null;
          if (typeof AbortController !== "undefined") {
              controller = new AbortController();
              init.signal = controller.signal;
              timer = setTimeout(function() { controller.abort(); }, timeoutMs);
          }
          const href = UTF8ToString(url);
          const tooLarge = new Error("The answer is larger than " + maxBytes + " bytes");
          const fromPlainHttp = new Error("The answer came from a plain http address");
          const readCapped = function(response) {
              const declared = Number(response.headers.get("Content-Length"));
              if (declared > maxBytes) return Promise.reject(tooLarge);
              if (!response.body || typeof response.body.getReader !== "function" ||
                  typeof TextDecoder === "undefined") {
                  return response.text().then(function(text) {
                      if (text.length > maxBytes) throw tooLarge;
                      return text;
                  });
              }
              const reader = response.body.getReader();
              const decoder = new TextDecoder();
              let received = 0;
              let text = "";
              const next = function() {
                  return reader.read().then(function(part) {
                      if (part.done) return text + decoder.decode();
                      received += part.value.length;
                      if (received > maxBytes) {
                          reader.cancel().catch(function() {});
                          throw tooLarge;
                      }
                      text += decoder.decode(part.value, {"stream": true});
                      return next();
                  });
              };
              return next();
          };
          const finish = function() {
              if (timer) clearTimeout(timer);
              entry.done = true;
          };
          let started;
          try {
              started = fetch(href, init);
          } catch (e) {
              started = Promise.reject(e);
          }
          started
              .then(function(response) {
                  entry.status = response.status;
                  if (/^https:/i.test(href) && response.url && !/^https:/i.test(response.url)) throw fromPlainHttp;
                  return readCapped(response).then(function(body) {
                      entry.text = body;
                      if (response.status >= 400) entry.error = "HTTP error " + response.status;
                  });
              })
              .catch(function(e) {
                  if (e === tooLarge || e === fromPlainHttp)
                      entry.error = e.message;
                  else if (e && e.name === "AbortError")
                      entry.error = "The request timed out";
                  else
                      entry.error = "Network error: " + ((e && e.message) || String(e));
              })
              .then(finish, finish);
      });

// 1 and the outcome when the request has finished (the entry is then dropped), 0 while it runs,
// -1 when the id is unknown.
EM_JS(int, lv_http_take, (int id, int* status, char** text, char** error), {
    const table = Module.lvHttp;
    const entry = table && table.get(id);
    if (!entry) return -1;
    if (!entry.done) return 0;
    table.delete(id);
    HEAP32[status >> 2] = entry.status;
    HEAP32[text >> 2] = allocateUTF8(entry.text);
    HEAP32[error >> 2] = allocateUTF8(entry.error);
    return 1;
});

EM_JS(int, lv_storage_probe, (), {
    try {
        const storage = window.localStorage;
        const key = "lorvane:probe";
        storage.setItem(key, "1");
        const ok = storage.getItem(key) === "1";
        storage.removeItem(key);
        return ok ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// A malloc'ed copy of the value, or null when absent or unreadable.
EM_JS(char*, lv_storage_get, (const char* key), {
    try {
        const value = window.localStorage.getItem("lorvane:" + UTF8ToString(key));
        return value === null ? 0 : allocateUTF8(value);
    } catch (e) {
        return 0;
    }
});

EM_JS(int, lv_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem("lorvane:" + UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

// 1 when the browser opened the link, 0 when it blocked the new tab (the page then offers the
// link itself).
EM_JS(int, lv_open_url, (const char* url), {
    const href = UTF8ToString(url);
    if (/^mailto:/i.test(href)) {
        window.location.href = href;
        return 1;
    }
    const opened = window.open(href, "_blank", "noopener,noreferrer");
    if (opened) return 1;
    const shell = window["lorvaneShell"];
    if (shell) shell["offerLink"](href);
    return 0;
});

EM_JS(int, lv_platform_kind, (), {
    const agent = navigator.userAgent || "";
    if (/Android/i.test(agent)) return 1;
    if (/iPhone|iPad|iPod/.test(agent)) return 2;
    if (/Macintosh/.test(agent) && navigator.maxTouchPoints > 1) return 2;
    return 0;
});

EM_JS(int, lv_browser_online, (), { return navigator.onLine === false ? 0 : 1; });


EM_JS(void, lv_share_link, (int id, const char* title, const char* url), {
    const link = UTF8ToString(url);
    const name = UTF8ToString(title);
    const finish = function(outcome) { Module["_lv_share_done"](id, outcome); };
    const copyBySelection = function() {
        try {
            const field = document.createElement("textarea");
            field.value = link;
            field.setAttribute("readonly", "");
            field.style.position = "fixed";
            field.style.opacity = "0";
            document.body.appendChild(field);
            field.select();
            const copied = document.execCommand("copy");
            field.remove();
            return copied;
        } catch (e) {
            return false;
        }
    };
    try {
        history.replaceState(history.state, "", link);
    } catch (e) {
    }
    if (typeof navigator.share === "function") {
        navigator.share({title: name, url: link}).then(function() { finish(0); }, function(e) {
            finish(e && e.name === "AbortError" ? 0 : (copyBySelection() ? 1 : 2));
        });
        return;
    }
    if (navigator.clipboard && typeof navigator.clipboard.writeText === "function") {
        navigator.clipboard.writeText(link).then(function() { finish(1); },
                                                 function() { finish(copyBySelection() ? 1 : 2); });
        return;
    }
    finish(copyBySelection() ? 1 : 2);
});

EM_JS(char*, lv_page_location, (int fragment), {
    let text = "";
    try {
        text = fragment ? window.location.hash : window.location.origin + window.location.pathname;
    } catch (e) {
    }
    const bytes = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(bytes);
    stringToUTF8(text, ptr, bytes);
    return ptr;
});

namespace lv::web {

// ---- HTTP ---------------------------------------------------------------------------------------

namespace {

std::string takeString(char* p) {
    if (!p) return {};
    std::string s(p);
    std::free(p);
    return s;
}
} // namespace

std::shared_ptr<HttpRequest> WebHttp::start(const std::string& method, const std::string& url,
                                            const std::string& body, const std::string& contentType) {
    auto r = newHttpRequest(nextId_++, method, url, body, contentType);
    if (method != "GET" && method != "POST") {
        r->done = true;
        r->error = "unsupported HTTP method " + method;
        return r;
    }
    if (!isHttpUrl(url)) {
        r->done = true;
        r->error = "not an http or https address: " + url;
        return r;
    }
    lv_http_begin(r->id, method.c_str(), url.c_str(), body.c_str(), contentType.c_str(), timeoutMs_,
                  double(lv::kMaxHttpResponseBytes));
    pending_.push_back(r);
    return r;
}

void WebHttp::poll() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        auto& r = **it;
        int status = 0;
        char* text = nullptr;
        char* error = nullptr;
        int state = lv_http_take(r.id, &status, &text, &error);
        if (state == 0) {
            ++it;
            continue;
        }
        if (state < 0) {
            r.error = "The request was lost";
        } else {
            r.status = status;
            r.response = takeString(text);
            r.error = takeString(error);
        }
        r.done = true;
        it = pending_.erase(it);
    }
}

// ---- Key-value store ----------------------------------------------------------------------------

bool LocalStorageStore::available() { return lv_storage_probe() != 0; }

std::optional<std::string> LocalStorageStore::get(const std::string& key) const {
    char* p = lv_storage_get(key.c_str());
    if (!p) return std::nullopt;
    return takeString(p);
}

bool LocalStorageStore::set(const std::string& key, const std::string& value) {
    return lv_storage_set(key.c_str(), value.c_str()) != 0;
}

std::unique_ptr<KeyValueStore> makeStore(Log& log) {
    if (LocalStorageStore::available()) return std::make_unique<LocalStorageStore>();
    log.info("localStorage is not available here; settings are kept in memory for this visit");
    return std::make_unique<MemoryStore>();
}

// ---- Links, platform and sharing ----------------------------------------------------------------

void BrowserUrlOpener::open(const std::string& url) {
    // A link is outside input: each refusal is logged, not only the first.
    if (!allowed(url)) {
        log_.error("Not opening " + url + ": only http, https and mailto links are opened");
        return;
    }
    if (!lv_open_url(url.c_str())) log_.info("The browser blocked a new tab for " + url + "; the page offers the link");
}

PlatformKind detectPlatform() {
    switch (lv_platform_kind()) {
    case 1: return PlatformKind::Android;
    case 2: return PlatformKind::IOS;
    default: return PlatformKind::Other;
    }
}

bool browserOnline() { return lv_browser_online() != 0; }

namespace {
std::map<int, std::function<void(LinkSharer::Outcome)>>& pendingShares() {
    static std::map<int, std::function<void(LinkSharer::Outcome)>> shares;
    return shares;
}
} // namespace

void BrowserSharer::share(const std::string& title, const std::string& url, std::function<void(Outcome)> done) {
    static int next = 1;
    const int id = next++;
    pendingShares()[id] = std::move(done);
    lv_share_link(id, title.c_str(), url.c_str());
}

void BrowserSharer::settle(int id, int outcome) {
    auto it = pendingShares().find(id);
    if (it == pendingShares().end()) return;
    auto done = std::move(it->second);
    pendingShares().erase(it);
    if (done) done(outcome == 0 ? Outcome::Shared : outcome == 1 ? Outcome::Copied : Outcome::Failed);
}

std::string pageAddress() { return takeString(lv_page_location(0)); }
std::string pageFragment() { return takeString(lv_page_location(1)); }

} // namespace lv::web

extern "C" EMSCRIPTEN_KEEPALIVE void lv_share_done(int id, int outcome) { lv::web::BrowserSharer::settle(id, outcome); }

