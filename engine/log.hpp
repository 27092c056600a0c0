// The debug log: plain lines and error lines, kept in order until cleared.
// Tests and the automation driver read and clear it; an optional sink mirrors every line
// (the shells print to standard error or the browser console).
//
// fault() is the one shape of a fail-soft report (a missing piece of scene content, a refused
// store): one error line "<where>: <what>", written the first time that fault happens, so that a
// check repeated every frame does not flood the log. A fault is its where and its what together:
// two different faults of one object are each reported. It returns nothing, so that a void
// function can `return log.fault(...)`. `where` names the reporter and the object, by
// convention "<Component> on <path>".
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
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
    void fault(std::string_view where, std::string_view what) {
        std::string line = std::string(where) + ": " + std::string(what);
        if (reported_.insert(line).second) error(std::move(line));
    }
    const std::vector<LogLine>& lines() const { return lines_; }
    // Clears the lines; a fault already reported stays reported.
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
    std::set<std::string> reported_;
};

} // namespace lv
