// The driver's JSON value against an independent implementation (nlohmann::json, which the
// command language's replies were first written with): the same values are written as the same
// text, the same texts are accepted and read as the same values, and the driver's own bounds hold.
#include "driver/driver.hpp"
#include "driver/json.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using lv::driver::Json;
using Other = nlohmann::json;

std::string otherText(const Other& j) {
    return j.dump(-1, ' ', false, Other::error_handler_t::replace);
}

// Random values built twice, once of each kind.
class Values {
  public:
    explicit Values(unsigned seed) : rng_(seed) {}

    int upTo(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    double number() {
        switch (upTo(8)) {
        case 0: { // any finite double
            double d;
            do {
                std::uint64_t bits = rng_();
                bits = bits << 32 ^ rng_();
                std::memcpy(&d, &bits, sizeof d);
            } while (!std::isfinite(d));
            return d;
        }
        case 1: { // a float's value, as num() leaves it
            float f;
            do {
                std::uint32_t bits = std::uint32_t(rng_());
                std::memcpy(&f, &bits, sizeof f);
            } while (!std::isfinite(f));
            char buf[32];
            for (int digits = 1; digits <= 9; ++digits) {
                std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
                if (std::strtof(buf, nullptr) == f) break;
            }
            return std::strtod(buf, nullptr);
        }
        case 2: { // a short decimal at the edges of the plain and exponent forms
            char buf[48];
            std::snprintf(buf, sizeof buf, "%d.%de%d", upTo(1000), upTo(100000), upTo(44) - 22);
            return (upTo(2) ? -1 : 1) * std::strtod(buf, nullptr);
        }
        case 3: return double(upTo(2000000) - 1000000) / double(1 << upTo(12));
        case 4: return std::ldexp(1.0, upTo(2098) - 1074); // powers of two, subnormals included
        case 5: return std::pow(10.0, upTo(40) - 20) * (upTo(2) ? 1 : -1);
        case 6: return upTo(2) ? 0.0 : -0.0;
        default: return std::round(std::uniform_real_distribution<double>(-1e18, 1e18)(rng_));
        }
    }

    std::string text() {
        static const char* pieces[] = {"a", "Z", " ", "\"", "\\", "/", "\n", "\t", "\b", "\f", "\r",
                                       "\x01", "\x1f", "\x7f", "\0", "é", "€", "😀", "\xc3", "\x80",
                                       "\xbf", "\xe2\x82", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                       "\xc0\xaf", "\xf0\x9f\x98", "\xff", "\xfe", "\xe0\x80\x80"};
        std::string s;
        for (int i = 0, n = upTo(8); i < n; ++i) {
            const char* p = pieces[upTo(int(std::size(pieces)))];
            s.append(p, *p ? std::strlen(p) : 1);
        }
        return s;
    }

    std::pair<Json, Other> value(int depth) {
        switch (depth > 3 ? upTo(6) : upTo(8)) {
        case 0: return {Json(), Other()};
        case 1: {
            bool b = upTo(2);
            return {Json(b), Other(b)};
        }
        case 2: {
            long long i = (long long)(std::uint64_t(rng_()) << upTo(32));
            if (upTo(2)) i = -i;
            return {Json(i), Other(i)};
        }
        case 3: {
            unsigned long long u = (unsigned long long)(rng_()) << 32 | rng_();
            return {Json(u), Other(u)};
        }
        case 4: {
            double d = number();
            return {Json(d), Other(d)};
        }
        case 5: {
            std::string s = text();
            return {Json(s), Other(s)};
        }
        case 6: {
            Json a = Json::array();
            Other b = Other::array();
            for (int i = 0, n = upTo(5); i < n; ++i) {
                auto [x, y] = value(depth + 1);
                a.push_back(x);
                b.push_back(y);
            }
            return {a, b};
        }
        default: {
            Json a = Json::object();
            Other b = Other::object();
            for (int i = 0, n = upTo(6); i < n; ++i) {
                std::string key = upTo(3) ? std::string(1, char('a' + upTo(6))) : text();
                auto [x, y] = value(depth + 1);
                a[key] = x;
                b[key] = y;
            }
            return {a, b};
        }
        }
    }

  private:
    std::mt19937 rng_;
};

TEST(Json, WritesWhatTheOtherImplementationWrites) {
    Values values(20270103);
    for (int i = 0; i < 20000; ++i) {
        auto [mine, other] = values.value(0);
        ASSERT_EQ(mine.dump(), otherText(other));
    }
    for (int i = 0; i < 200000; ++i) {
        const double d = values.number();
        ASSERT_EQ(Json(d).dump(), otherText(Other(d))) << std::hexfloat << d;
    }
    EXPECT_EQ(Json(std::nan("")).dump(), "null");
    EXPECT_EQ(Json(-INFINITY).dump(), "null");
}

TEST(Json, AcceptsAndReadsWhatTheOtherImplementationDoes) {
    const std::vector<std::string> fixed = {
        "{}", "[]", " \t\r\n{ \"a\" : [ 1 , 2 ] } \n", "\xEF\xBB\xBF{}", "0", "-0", "-0.0", "1E+2", "1e-2",
        "12345678901234567890", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
        "1e308", "1e309", "-1e400", "1e-400", "\"\\u0000\"", "\"\\uD83D\\uDE00\"", "\"\\ud83d\"",
        "\"\\ude00\"", "\"\\uD83Dx\"", "\"\\u12\"", "\"\\x\"", "\"a\tb\"", "\"\x7f\"", "\"\xc3\xa9\"",
        "\"\xc3\"", "\"\xed\xa0\x80\"", "{\"a\":1,\"a\":2}", "01", "1.", ".5", "+1", "-", "1e", "1e+",
        "--1", "[1,]", "[,1]", "{\"a\":1,}", "{,}", "{\"a\"}", "{\"a\":}", "{1:2}", "[1 2]", "tru",
        "true false", "nul", "NaN", "Infinity", "[", "]", "{", "\"", "", " ", "\xEF\xBB", "'a'",
        "[1]x", "{\"a\":1}}", "\x0c{}", "\"\\/\"", "[-]", "[00]", "[1.0e01]", "[\"\\u00e9\\u00E9\"]"};
    Values values(7);
    std::vector<std::string> texts = fixed;
    // Broken and mended variants of written values.
    static const char* edits[] = {"\"", "\\", "\\u", "\\ud800", ",", ":", "[", "]", "{", "}", "-", ".",
                                  "e", "E", "+", "0", "7", " ", "\x01", "\x80", "\xc3", "\xe2\x82\xac",
                                  "null", "tr", "1e999", "\xEF\xBB\xBF"};
    for (int i = 0; i < 30000; ++i) {
        std::string t = values.value(0).second.dump(-1, ' ', false, Other::error_handler_t::replace);
        for (int k = 0, n = values.upTo(3); k < n && !t.empty(); ++k) {
            size_t at = size_t(values.upTo(int(t.size())));
            if (values.upTo(3) == 0) t.erase(at, 1 + size_t(values.upTo(3)));
            else t.insert(at, edits[values.upTo(int(std::size(edits)))]);
        }
        texts.push_back(t);
    }
    int accepted = 0;
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        const bool otherAccepts = Other::accept(t);
        try {
            Json mine = Json::parse(t);
            ASSERT_TRUE(otherAccepts) << "accepted text that is not JSON";
            ASSERT_EQ(mine.dump(), otherText(Other::parse(t)));
            ++accepted;
        } catch (const Json::ParseError& e) {
            ASSERT_FALSE(otherAccepts) << "refused JSON: " << e.what();
            ASSERT_FALSE(e.tooDeep);
        }
    }
    // Both kinds of text occur often enough to mean something.
    EXPECT_GT(accepted, 5000);
    EXPECT_GT(int(texts.size()) - accepted, 5000);
}

TEST(Json, ValuesBehaveAsTheDriverUsesThem) {
    Json o = {{"b", 1}, {"a", {1, 2.5, "x"}}, {"b", 2}}; // the first of a repeated key wins
    EXPECT_EQ(o.dump(), R"({"a":[1,2.5,"x"],"b":1})");
    o["c"]["d"] = nullptr; // members and objects are made on the way
    EXPECT_EQ(o.dump(), R"({"a":[1,2.5,"x"],"b":1,"c":{"d":null}})");
    EXPECT_TRUE(o.contains("c"));
    EXPECT_FALSE(std::as_const(o).contains("zz"));
    EXPECT_TRUE(std::as_const(o)["zz"].is_null());
    EXPECT_THROW(std::as_const(o).at("zz"), std::out_of_range);
    EXPECT_EQ(o.value("b", 0), 1);
    EXPECT_EQ(o.value("zz", std::string("none")), "none");
    std::string keys;
    for (auto it = o.begin(); it != o.end(); ++it) keys += it.key();
    EXPECT_EQ(keys, "abc");
    EXPECT_EQ(o.find("a")->size(), 3u);
    // Numbers compare by value whatever their kind; other kinds never equal each other.
    EXPECT_EQ(Json::parse("[1, 2.0, -3, 18446744073709551615]"), Json({1.0, 2, -3.0, ~0ull}));
    EXPECT_NE(Json(-1), Json(~0ull));
    EXPECT_NE(Json(0), Json(false));
    EXPECT_NE(Json("1"), Json(1));
    EXPECT_THROW(Json("x").number(), std::logic_error);
    // A value moved into a part of itself.
    Json nested = {{"inner", {{"k", "v"}}}};
    nested = std::move(nested["inner"]);
    EXPECT_EQ(nested.dump(), R"({"k":"v"})");
}

TEST(Json, NestingBeyondTheLimitIsRefusedWithoutBuildingIt) {
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    EXPECT_NO_THROW(Json::parse(nested(10), 10));
    try {
        Json::parse(nested(11), 10);
        ADD_FAILURE() << "11 levels were read with a limit of 10";
    } catch (const Json::ParseError& e) {
        EXPECT_TRUE(e.tooDeep) << e.what();
    }
    // A million levels: refused at once, without a stack that deep.
    EXPECT_THROW(Json::parse(nested(1000000)), Json::ParseError);

    // The command is one level; 63 more are still a command, 64 more are refused as too deep.
    auto driver = lv::driver::Driver::create(lv::driver::Options{});
    const Json within = driver->handleLine(R"({"op":"state","x":)" + nested(lv::driver::kMaxNesting - 1) + "}");
    EXPECT_EQ(within["error"].str(), "unknown field \"x\" for state");
    const Json beyond = driver->handleLine(R"({"op":"state","x":)" + nested(lv::driver::kMaxNesting) + "}");
    EXPECT_NE(beyond["error"].str().find("nested more than 64 levels deep"), std::string::npos) << beyond;
}

TEST(Json, ParseErrorsSayWhatAndWhere) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"op":"step")", "unexpected end of text; expected ',' or '}' in an object at byte 13"},
        {R"({"op" "step"})", "unexpected '\"'; expected ':' after the member's name at byte 7"},
        {R"({"op":tru})", "an invalid literal (expected true) at byte 7"},
        {"{\"op\":\"a\x01\"}", "a control character in a string (it must be written as an escape) at byte 9"},
        {"{\"op\":\"\xc3(\"}", "a string that is not valid UTF-8 at byte 9"},
        {R"({"op":"\ud800"})", "a high surrogate \\u escape without a low one after it at byte 14"},
        {R"({"frames":01})", "unexpected '1'; expected ',' or '}' in an object at byte 12"},
        {R"({"frames":1e400})", "number overflow: 1e400 lies beyond the range of a double at byte 11"},
        {R"({} {})", "text after the value at byte 4"},
    };
    auto driver = lv::driver::Driver::create(lv::driver::Options{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(driver->handleLineToText(c.text),
                  Json({{"ok", false}, {"error", std::string("malformed JSON: ") + c.error}}).dump());
    }
}

} // namespace
