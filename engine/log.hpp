// The debug log: plain lines and error lines, kept in order until cleared.
// Tests and the automation driver read and clear it; an optional sink mirrors every line
// (the shells print to standard error or the browser console).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lv {

struct LogLine {
    enum class Level { Info, Error };
    Level level = Level::Info;
    std::string text;
};

class Log {
  public:
    void info(std::string text) { add(LogLine::Level::Info, std::move(text)); }
    void error(std::string text) { add(LogLine::Level::Error, std::move(text)); }
    const std::vector<LogLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // Receives every line as it is written.
    std::function<void(const LogLine&)> sink;

  private:
    void add(LogLine::Level level, std::string text) {
        lines_.push_back({level, std::move(text)});
        if (sink) sink(lines_.back());
        // Keep a long-running app from growing without bound.
        if (lines_.size() > 20000) lines_.erase(lines_.begin(), lines_.begin() + 10000);
    }
    std::vector<LogLine> lines_;
};

} // namespace lv
