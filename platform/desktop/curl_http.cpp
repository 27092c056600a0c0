#include "platform/desktop/curl_http.hpp"

#include "engine/url.hpp"

#include <curl/curl.h>

#include <algorithm>

namespace desktop {

struct CurlHttp::Transfer {
    std::shared_ptr<lv::HttpRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string received;
    size_t limit = 0;
    bool tooLarge = false;
};

namespace {

// Counts what arrives after decoding: a compressed answer cannot expand past the limit.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<CurlHttp::Transfer*>(user);
    const size_t n = size * count;
    if (t.received.size() + n > t.limit) {
        t.tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    t.received.append(data, n);
    return n;
}

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

CurlHttp::CurlHttp() {
    static GlobalInit once;
    multi_ = curl_multi_init();
}

CurlHttp::~CurlHttp() {
    for (auto& t : transfers_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<lv::HttpRequest> CurlHttp::start(const std::string& method, const std::string& url,
                                                 const std::string& body, const std::string& contentType) {
    auto r = lv::newHttpRequest(nextId_++, method, url, body, contentType);
    if (method != "GET" && method != "POST") {
        r->done = true;
        r->error = "unsupported HTTP method " + method;
        return r;
    }
    if (!lv::hasScheme(url, "https://") && !plainHttpAllowed) {
        r->done = true;
        r->error = "only https addresses are requested: " + url;
        return r;
    }
    auto t = std::make_unique<Transfer>();
    t->request = r;
    t->limit = maxResponseBytes;
    CURL* e = curl_easy_init();
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, plainHttpAllowed ? "http,https" : "https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxResponseBytes));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Lorvane/0.1");
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (method == "POST") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
        std::string type =
            "Content-Type: " + (contentType.empty() ? "application/x-www-form-urlencoded" : contentType);
        t->headers = curl_slist_append(t->headers, type.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    }
    CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
    if (added != CURLM_OK) {
        r->done = true;
        r->error = curl_multi_strerror(added);
        curl_easy_cleanup(e);
        curl_slist_free_all(t->headers);
        return r;
    }
    transfers_.push_back(std::move(t));
    return r;
}

void CurlHttp::finish(Transfer& t, int result) {
    lv::HttpRequest& r = *t.request;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = int(status);
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the answer is larger than " + std::to_string(t.limit) + " bytes";
        r.done = true;
        return;
    }
    r.response = std::move(t.received);
    if (result != CURLE_OK)
        r.error = curl_easy_strerror(CURLcode(result));
    else if (status >= 400)
        r.error = "HTTP error " + std::to_string(status);
    r.done = true;
}

void CurlHttp::poll() {
    if (transfers_.empty()) return;
    CURLM* m = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* e = msg->easy_handle;
        const int result = int(msg->data.result);
        auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](auto& t) { return t->easy == e; });
        if (it == transfers_.end()) continue;
        finish(**it, result);
        curl_multi_remove_handle(m, e);
        curl_easy_cleanup(e);
        curl_slist_free_all((*it)->headers);
        transfers_.erase(it);
    }
}

} // namespace desktop
