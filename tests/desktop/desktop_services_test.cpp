#include "platform/desktop/config_store.hpp"
#include "platform/desktop/curl_http.hpp"
#include "platform/desktop/line_reader.hpp"
#include "platform/desktop/url_opener.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path freshDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("lorvane-desktop-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

template <class F> bool waitFor(F done, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A gzip stream of `n` zero bytes: a few kilobytes that expand to n.
std::string gzipOfZeros(size_t n) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string zeros(n, '\0'), out(deflateBound(&z, uLong(n)), '\0');
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = uInt(n);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A one-thread HTTP server on 127.0.0.1 that answers each request from the request itself:
// "/missing" gets 404, "/big" 200 KB, "/bomb" 16 MB of zeros gzip-compressed, "/to-http" a
// redirect to plain http, everything else 200 with "<method> <path> <content type> <body>".
class LocalServer {
  public:
    LocalServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    void serve() {
        while (!stop_) {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string req;
            char buf[4096];
            size_t headerEnd = std::string::npos, need = 0;
            for (;;) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                req.append(buf, size_t(n));
                if (headerEnd == std::string::npos &&
                    (headerEnd = req.find("\r\n\r\n")) != std::string::npos) {
                    auto cl = req.find("Content-Length: ");
                    need = headerEnd + 4 +
                           (cl != std::string::npos && cl < headerEnd ? std::stoul(req.substr(cl + 16)) : 0);
                }
                if (headerEnd != std::string::npos && req.size() >= need) break;
            }
            std::istringstream first(req);
            std::string method, path;
            first >> method >> path;
            std::string type;
            if (auto ct = req.find("Content-Type: "); ct != std::string::npos && ct < headerEnd)
                type = req.substr(ct + 14, req.find("\r\n", ct) - ct - 14);
            std::string body = headerEnd == std::string::npos ? "" : req.substr(headerEnd + 4);
            std::string answer = method + " " + path + " " + type + " " + body;
            std::string status = path == "/missing" ? "404 Not Found" : "200 OK";
            std::string headers;
            if (path == "/big") answer = std::string(200000, 'b');
            if (path == "/bomb") {
                static const std::string bomb = gzipOfZeros(16 << 20);
                answer = bomb;
                headers = "Content-Encoding: gzip\r\n";
            }
            if (path == "/to-http") {
                status = "302 Found";
                headers = "Location: " + url("/gaze") + "\r\n";
            }
            std::string resp = "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " +
                               std::to_string(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer;
            (void)!write(c, resp.data(), resp.size());
            close(c);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool finish(desktop::CurlHttp& http, const std::shared_ptr<lv::HttpRequest>& r) {
    return waitFor([&] {
        http.poll();
        return r->done;
    });
}

} // namespace

TEST(DesktopHttp, TransfersCompleteThroughPollingWithoutBlocking) {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v); // loopback only
    LocalServer server;
    desktop::CurlHttp http;
    http.plainHttpAllowed = true;
    auto get = http.start("GET", server.url("/gaze?x=1"));
    auto post =
        http.start("POST", server.url("/feedback"), "name=Ann&text=a+b", "application/x-www-form-urlencoded");
    auto missing = http.start("GET", server.url("/missing"));
    EXPECT_FALSE(get->done); // start() only queues
    ASSERT_TRUE(finish(http, get));
    ASSERT_TRUE(finish(http, post));
    ASSERT_TRUE(finish(http, missing));
    EXPECT_EQ(get->error, "");
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(get->response, "GET /gaze?x=1  ");
    EXPECT_EQ(post->error, "");
    EXPECT_EQ(post->response, "POST /feedback application/x-www-form-urlencoded name=Ann&text=a+b");
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->error, "HTTP error 404");
    EXPECT_EQ(http.activeTransfers(), 0u);
}

TEST(DesktopHttp, AnswersAreBoundedAndHttpsOnly) {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
    LocalServer server;
    struct Case {
        const char* path;
        bool plainAllowed;
        const char* error;
    };
    const Case cases[] = {
        {"/big", true, "the answer is larger than 65536 bytes"},
        {"/bomb", true, "the answer is larger than 65536 bytes"},
        {"/to-http", true, "Unsupported protocol"}, // plain http is not spoken after a redirect
        {"/gaze", false, "only https addresses are requested"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        desktop::CurlHttp http;
        http.plainHttpAllowed = c.plainAllowed;
        auto r = http.start("GET", server.url(c.path));
        ASSERT_TRUE(finish(http, r));
        EXPECT_NE(r->error, "");
        EXPECT_NE(r->error.find(c.error), std::string::npos) << r->error;
        EXPECT_EQ(r->response, "");
    }
}

TEST(DesktopHttp, FailuresComeBackAsErrors) {
    desktop::CurlHttp http;
    http.plainHttpAllowed = true;
    struct Case {
        const char* method;
        std::string url;
    };
    // A port nobody listens on: take one and let it go.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    const Case cases[] = {
        {"GET", "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/"}, // refused
        {"GET", "file:///etc/hostname"},                                        // not http
        {"PUT", "http://127.0.0.1/"},                                           // not GET or POST
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = http.start(c.method, c.url);
        ASSERT_TRUE(finish(http, r));
        EXPECT_NE(r->error, "");
        EXPECT_EQ(r->response, "");
    }
}

TEST(DesktopUrlOpener, OnlyWebAndMailLinksAreOpenable) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.org/help", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:team@example.org?subject=Hi", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:example.org", false},
        {"https://", false},
        {"example.org", false},
        {"", false},
        {"https://example.org/\nrm -rf", false},
        {"ftp://example.org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::isOpenableUrl(c.url), c.ok) << c.url;
}

TEST(DesktopUrlOpener, HandsTheLinkOverAsOneArgumentWithoutAShell) {
    fs::path dir = freshDir("opener");
    fs::path out = dir / "argv.txt";
    fs::path script = dir / "opener.sh";
    {
        std::ofstream f(script);
        f << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << ".tmp' && mv '" << out.string()
          << ".tmp' '" << out.string() << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    lv::Log log;
    desktop::SystemUrlOpener opener(log, script.string());
    const std::string url = "https://example.org/a b;$(touch pwned)&x='1'";
    opener.open(url);
    ASSERT_TRUE(waitFor([&] { return fs::exists(out); }));
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "1|" + url + "|");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_TRUE(log.lines().empty());

    opener.open("file:///etc/passwd");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, lv::LogLine::Level::Error);
    fs::remove_all(dir);
}

TEST(DesktopStore, LivesInTheUserConfigurationFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"/cfg", "/home/ann", "/cfg/lorvane/store.txt"},
        {"/cfg/", nullptr, "/cfg/lorvane/store.txt"},
        {"relative", "/home/ann", "/home/ann/.config/lorvane/store.txt"},
        {nullptr, "/home/ann", "/home/ann/.config/lorvane/store.txt"},
        {"", "", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::storeFilePath(c.xdg, c.home), c.path);

    fs::path dir = freshDir("folders");
    std::string err;
    EXPECT_TRUE(desktop::makeFolders((dir / "a/b/c").string(), &err)) << err;
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(desktop::makeFolders((dir / "a/b/c").string(), &err)) << err; // already there
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(desktop::makeFolders((dir / "file/sub").string(), &err));
    EXPECT_NE(err, "");
    fs::remove_all(dir);
}

TEST(DesktopStore, AMalformedFileIsSetAsideAndSavesGoOn) {
    fs::path dir = freshDir("store");
    const std::string file = (dir / "store.txt").string();
    std::ofstream(file, std::ios::binary) << "Last Feedback\t12/29/2026\nnot a store line\n";
    std::string note;
    auto store = desktop::openStore(file, &note);
    ASSERT_TRUE(store);
    EXPECT_NE(note.find("malformed at line 2"), std::string::npos) << note;
    EXPECT_NE(note.find(file + ".bad"), std::string::npos) << note;
    std::ifstream kept(file + ".bad", std::ios::binary);
    std::stringstream old;
    old << kept.rdbuf();
    EXPECT_EQ(old.str(), "Last Feedback\t12/29/2026\nnot a store line\n") << "the damaged file is kept as it was";
    EXPECT_EQ(store->get("Last Feedback"), std::nullopt);
    ASSERT_TRUE(store->set("Last Feedback", "01/02/2027"));

    auto again = desktop::openStore(file, &note); // the new file reads back without a word
    ASSERT_TRUE(again);
    EXPECT_EQ(note, "");
    EXPECT_EQ(again->get("Last Feedback"), "01/02/2027");

    fs::create_directories(dir / "folder");
    EXPECT_FALSE(desktop::openStore((dir / "folder").string(), &note)) << "a folder is not set aside";
    EXPECT_NE(note.find("directory"), std::string::npos) << note;
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    fs::remove_all(dir);
}

TEST(DesktopLineReader, DeliversWholeLinesAndTheEnd) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    desktop::LineReader reader(p[0], 16);
    EXPECT_TRUE(reader.poll().empty()); // nothing yet, and no waiting
    EXPECT_FALSE(reader.ended());
    const std::string first = "{\"op\":\"state\"}\n{\"op\":\"st";
    ASSERT_EQ(write(p[1], first.data(), first.size()), ssize_t(first.size()));
    std::vector<std::string> got;
    ASSERT_TRUE(waitFor([&] {
        for (auto& l : reader.poll()) got.push_back(l);
        return !got.empty();
    }));
    EXPECT_EQ(got, std::vector<std::string>{"{\"op\":\"state\"}"});
    // A line beyond the limit keeps one byte more than the limit: enough to be refused.
    const std::string rest = "ep\"}\r\n" + std::string(100000, 'x') + "\nlast";
    ASSERT_EQ(write(p[1], rest.data(), rest.size()), ssize_t(rest.size()));
    close(p[1]);
    ASSERT_TRUE(waitFor([&] {
        for (auto& l : reader.poll()) got.push_back(l);
        return reader.ended();
    }));
    EXPECT_EQ(got, (std::vector<std::string>{"{\"op\":\"state\"}", "{\"op\":\"step\"}", std::string(17, 'x'), "last"}));
    close(p[0]);
}
