#include "engine/services.hpp"

#include <algorithm>

#include <cstdio>

namespace lv {

std::string_view TextCatalogue::lookup(std::string_view english) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), english,
                               [](const auto& e, std::string_view key) { return e.first < key; });
    return it != entries.end() && it->first == english ? it->second : english;
}

namespace {
bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysIn(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : d[m - 1];
}
bool digits(const std::string& s, size_t from, size_t n, int& out) {
    out = 0;
    for (size_t i = from; i < from + n; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}
bool valid(const LocalDateTime& t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysIn(t.year, t.month) && t.hour >= 0 &&
           t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}
// Days from civil date (proleptic Gregorian), after H. Hinnant's algorithm.
long daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long yy = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}
} // namespace

std::string LocalDateTime::formatDate() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", month, day, year);
    return buf;
}

std::optional<LocalDateTime> LocalDateTime::parseDate(const std::string& s) {
    LocalDateTime t;
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return std::nullopt;
    if (!digits(s, 0, 2, t.month) || !digits(s, 3, 2, t.day) || !digits(s, 6, 4, t.year)) return std::nullopt;
    if (!valid(t)) return std::nullopt;
    return t;
}

std::optional<LocalDateTime> LocalDateTime::parseIso(const std::string& s) {
    LocalDateTime t;
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    if (!digits(s, 0, 4, t.year) || !digits(s, 5, 2, t.month) || !digits(s, 8, 2, t.day) ||
        !digits(s, 11, 2, t.hour) || !digits(s, 14, 2, t.minute) || !digits(s, 17, 2, t.second))
        return std::nullopt;
    if (!valid(t)) return std::nullopt;
    return t;
}

long LocalDateTime::daysSinceEpoch() const {
    return daysFromCivil(year, month, day);
}

LocalDateTime LocalDateTime::plusSeconds(double s) const {
    double total = double(daysSinceEpoch()) * 86400.0 + hour * 3600.0 + minute * 60.0 + second + s;
    long days = long(total / 86400.0);
    if (total < 0 && double(days) * 86400.0 > total) --days;
    long rem = long(total - double(days) * 86400.0);
    LocalDateTime o;
    civilFromDays(days, o.year, o.month, o.day);
    o.hour = int(rem / 3600);
    o.minute = int(rem / 60 % 60);
    o.second = int(rem % 60);
    return o;
}

LocalDateTime SystemLocalClock::now() const {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace lv
