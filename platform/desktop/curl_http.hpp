// The desktop's HTTP client: libcurl's multi interface, moved on once per frame by poll().
//
// start() only queues the transfer; nothing blocks. poll() lets curl do what it can without
// waiting and completes the requests whose transfers ended: `done` becomes true with `status`
// and `response`, and `error` is set when the transfer failed (curl's sentence) or the server
// answered with a status of 400 or more ("HTTP error 404"). Only https is spoken, also after
// redirects (a redirect to plain http fails); TLS peers and host names are verified. An answer is
// read up to maxResponseBytes after decompression: a longer one, whatever its Content-Length or
// compression, ends the transfer with an error and no response. The client owns its transfers; a
// request object stays valid for as long as someone holds it.
#pragma once

#include "engine/services.hpp"

#include <memory>
#include <string>
#include <vector>

namespace desktop {

class CurlHttp : public lv::HttpClient {
  public:
    CurlHttp();
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    std::shared_ptr<lv::HttpRequest> start(const std::string& method, const std::string& url,
                                           const std::string& body = {},
                                           const std::string& contentType = {}) override;
    void poll() override;
    size_t activeTransfers() const { return transfers_.size(); }

    long timeoutSeconds = 30;
    size_t maxResponseBytes = lv::kMaxHttpResponseBytes;
    // Tests against a local server: the first request may be plain http (redirects stay https).
    bool plainHttpAllowed = false;

    struct Transfer; // one running request (curl_http.cpp)

  private:
    void finish(Transfer& t, int curlResult);
    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    int nextId_ = 1;
};

} // namespace desktop
