#include "platform/desktop/line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

namespace desktop {

struct LineReader::Shared {
    std::mutex mutex;
    std::vector<std::string> lines;
    bool ended = false;
};

LineReader::LineReader(int fd) : shared_(std::make_shared<Shared>()) {
    std::thread([fd, s = shared_] {
        std::string partial;
        char buf[4096];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            partial.append(buf, size_t(n));
            size_t start = 0, nl;
            std::vector<std::string> complete;
            while ((nl = partial.find('\n', start)) != std::string::npos) {
                std::string line = partial.substr(start, nl - start);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                complete.push_back(std::move(line));
                start = nl + 1;
            }
            partial.erase(0, start);
            if (!complete.empty()) {
                std::lock_guard<std::mutex> lock(s->mutex);
                for (auto& l : complete) s->lines.push_back(std::move(l));
            }
        }
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!partial.empty()) s->lines.push_back(partial);
        s->ended = true;
    }).detach();
}

LineReader::~LineReader() = default;

std::vector<std::string> LineReader::poll() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    std::vector<std::string> out;
    out.swap(shared_->lines);
    return out;
}

bool LineReader::ended() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->ended && shared_->lines.empty();
}

} // namespace desktop
