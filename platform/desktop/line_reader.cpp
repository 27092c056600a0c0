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

LineReader::LineReader(int fd, size_t maxLineBytes) : shared_(std::make_shared<Shared>()) {
    std::thread([fd, maxLineBytes, s = shared_] {
        std::string partial;
        char buf[4096];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            std::vector<std::string> complete;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == '\n') {
                    if (!partial.empty() && partial.back() == '\r') partial.pop_back();
                    complete.push_back(std::move(partial));
                    partial.clear();
                } else if (partial.size() <= maxLineBytes) {
                    // Beyond the limit the line is only counted as too long: the driver refuses it.
                    partial.push_back(buf[i]);
                }
            }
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
