// Lines from a file descriptor (standard input for --automation) without blocking the frame:
// a reader thread collects whole lines and the frame loop takes them with poll(). After the
// input ends, poll() returns what was left and then `ended()` is true. The thread is detached on
// destruction (it may sit in a read until the process exits). A line longer than maxLineBytes
// keeps only its first maxLineBytes + 1 bytes, so that it is refused as too long without being
// held whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

class LineReader {
  public:
    LineReader(int fd, size_t maxLineBytes);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The complete lines that arrived since the last call, without their line feeds.
    std::vector<std::string> poll();
    // True when the input has ended and every line was handed out.
    bool ended() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace desktop
