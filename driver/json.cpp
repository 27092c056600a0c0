#include "driver/json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <utility>

namespace lv::driver {

// ---- Construction -------------------------------------------------------------------------------

Json::Json(const char* s) : type_(Type::String) {
    new (&s_) std::string(s);
}

Json::Json(std::string s) : type_(Type::String) {
    new (&s_) std::string(std::move(s));
}

Json::Json(const std::vector<std::string>& items) : type_(Type::Array) {
    new (&a_) Array(items.begin(), items.end());
}

Json::Json(std::initializer_list<Json> items) {
    bool pairs = std::all_of(items.begin(), items.end(), [](const Json& j) {
        return j.is_array() && j.a_.size() == 2 && j.a_[0].is_string();
    });
    if (!pairs) {
        type_ = Type::Array;
        new (&a_) Array(items);
        return;
    }
    type_ = Type::Object;
    new (&o_) Object();
    for (const Json& p : items) emplace(p.a_[0].s_, p.a_[1]);
}

Json::Json(const Json& other) : type_(other.type_) {
    switch (type_) {
    case Type::String: new (&s_) std::string(other.s_); break;
    case Type::Array: new (&a_) Array(other.a_); break;
    case Type::Object: new (&o_) Object(other.o_); break;
    default: u_ = other.u_; break;
    }
}

Json::Json(Json&& other) noexcept {
    moveFrom(other);
}

Json& Json::operator=(const Json& other) {
    if (this != &other) {
        Json copy(other);
        destroy();
        moveFrom(copy);
    }
    return *this;
}

Json& Json::operator=(Json&& other) noexcept {
    if (this != &other) {
        // The source may live inside this value (j = std::move(j["x"])): take it out first.
        Json taken;
        taken.moveFrom(other);
        destroy();
        moveFrom(taken);
    }
    return *this;
}

Json::~Json() {
    destroy();
}

void Json::destroy() noexcept {
    switch (type_) {
    case Type::String: s_.~basic_string(); break;
    case Type::Array: a_.~Array(); break;
    case Type::Object: o_.~Object(); break;
    default: break;
    }
    type_ = Type::Null;
    u_ = 0;
}

// This value must hold nothing; `other` is left null.
void Json::moveFrom(Json& other) noexcept {
    type_ = other.type_;
    switch (type_) {
    case Type::String: new (&s_) std::string(std::move(other.s_)); break;
    case Type::Array: new (&a_) Array(std::move(other.a_)); break;
    case Type::Object: new (&o_) Object(std::move(other.o_)); break;
    default: u_ = other.u_; break;
    }
    other.destroy();
}

Json Json::array() {
    Json j;
    j.type_ = Type::Array;
    new (&j.a_) Array();
    return j;
}

Json Json::array(std::initializer_list<Json> items) {
    Json j;
    j.type_ = Type::Array;
    new (&j.a_) Array(items);
    return j;
}

Json Json::object() {
    Json j;
    j.type_ = Type::Object;
    new (&j.o_) Object();
    return j;
}

// ---- Access -------------------------------------------------------------------------------------

namespace {

[[noreturn]] void wrongKind(const char* wanted) {
    throw std::logic_error(std::string("the JSON value is not ") + wanted);
}

} // namespace

bool Json::boolean() const {
    if (type_ != Type::Boolean) wrongKind("a boolean");
    return b_;
}

long long Json::integer() const {
    switch (type_) {
    case Type::Integer: return i_;
    case Type::Unsigned: return static_cast<long long>(u_);
    case Type::Float: return static_cast<long long>(d_);
    default: wrongKind("a number");
    }
}

unsigned long long Json::unsignedInteger() const {
    switch (type_) {
    case Type::Integer: return static_cast<unsigned long long>(i_);
    case Type::Unsigned: return u_;
    case Type::Float: return static_cast<unsigned long long>(d_);
    default: wrongKind("a number");
    }
}

double Json::number() const {
    switch (type_) {
    case Type::Integer: return double(i_);
    case Type::Unsigned: return double(u_);
    case Type::Float: return d_;
    default: wrongKind("a number");
    }
}

const std::string& Json::str() const {
    if (type_ != Type::String) wrongKind("a string");
    return s_;
}

size_t Json::size() const {
    if (type_ == Type::Array) return a_.size();
    if (type_ == Type::Object) return o_.size();
    return 0;
}

const Json& Json::operator[](size_t i) const {
    if (type_ != Type::Array) wrongKind("an array");
    if (i >= a_.size()) throw std::out_of_range("JSON array index " + std::to_string(i) + " is past the end");
    return a_[i];
}

Json& Json::operator[](size_t i) {
    return const_cast<Json&>(std::as_const(*this)[i]);
}

void Json::push_back(Json v) {
    if (type_ == Type::Null) *this = array();
    if (type_ != Type::Array) wrongKind("an array");
    a_.push_back(std::move(v));
}

namespace {

Json::Object::const_iterator lowerBound(const Json::Object& o, std::string_view key) {
    return std::lower_bound(o.begin(), o.end(), key,
                            [](const Json::Member& m, std::string_view k) { return m.key < k; });
}

} // namespace

const Json::Member* Json::findMember(std::string_view key) const {
    if (type_ != Type::Object) return nullptr;
    auto it = lowerBound(o_, key);
    return it != o_.end() && it->key == key ? &*it : nullptr;
}

const Json* Json::member(std::string_view key) const {
    const Member* m = findMember(key);
    return m ? &m->value : nullptr;
}

Json& Json::operator[](std::string_view key) {
    if (type_ == Type::Null) *this = object();
    if (type_ != Type::Object) wrongKind("an object");
    auto it = o_.begin() + (lowerBound(o_, key) - o_.cbegin());
    if (it == o_.end() || it->key != key) it = o_.insert(it, Member{std::string(key), Json()});
    return it->value;
}

const Json& Json::operator[](std::string_view key) const {
    static const Json absent;
    const Json* v = member(key);
    return v ? *v : absent;
}

const Json& Json::at(std::string_view key) const {
    const Json* v = member(key);
    if (!v) throw std::out_of_range("no JSON member \"" + std::string(key) + "\"");
    return *v;
}

bool Json::contains(std::string_view key) const {
    return member(key) != nullptr;
}

bool Json::emplace(std::string key, Json v) {
    if (type_ == Type::Null) *this = object();
    if (type_ != Type::Object) wrongKind("an object");
    auto it = o_.begin() + (lowerBound(o_, key) - o_.cbegin());
    if (it != o_.end() && it->key == key) return false;
    o_.insert(it, Member{std::move(key), std::move(v)});
    return true;
}

const Json::Object& Json::items() const {
    static const Object none;
    return type_ == Type::Object ? o_ : none;
}

Json::Object& Json::items() {
    if (type_ != Type::Object) wrongKind("an object");
    return o_;
}

Json::iterator Json::begin() {
    if (type_ == Type::Array) return {a_.data(), nullptr};
    if (type_ == Type::Object) return {nullptr, o_.data()};
    return {};
}

Json::iterator Json::end() {
    if (type_ == Type::Array) return {a_.data() + a_.size(), nullptr};
    if (type_ == Type::Object) return {nullptr, o_.data() + o_.size()};
    return {};
}

Json::const_iterator Json::begin() const {
    if (type_ == Type::Array) return {a_.data(), nullptr};
    if (type_ == Type::Object) return {nullptr, o_.data()};
    return {};
}

Json::const_iterator Json::end() const {
    if (type_ == Type::Array) return {a_.data() + a_.size(), nullptr};
    if (type_ == Type::Object) return {nullptr, o_.data() + o_.size()};
    return {};
}

Json::const_iterator Json::find(std::string_view key) const {
    const Member* m = findMember(key);
    return m ? const_iterator(nullptr, m) : end();
}

Json::iterator Json::find(std::string_view key) {
    const Member* m = findMember(key);
    return m ? iterator(nullptr, const_cast<Member*>(m)) : end();
}

bool operator==(const Json& a, const Json& b) {
    using T = Json::Type;
    if (a.is_number() && b.is_number()) {
        if (a.type_ == T::Float || b.type_ == T::Float) return a.number() == b.number();
        // Two integers: equal when of one sign and one magnitude.
        bool an = a.type_ == T::Integer && a.i_ < 0, bn = b.type_ == T::Integer && b.i_ < 0;
        return an == bn && a.u_ == b.u_;
    }
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
    case T::Null: return true;
    case T::Boolean: return a.b_ == b.b_;
    case T::String: return a.s_ == b.s_;
    case T::Array: return a.a_ == b.a_;
    case T::Object:
        return std::equal(a.o_.begin(), a.o_.end(), b.o_.begin(), b.o_.end(),
                          [](const Json::Member& x, const Json::Member& y) {
                              return x.key == y.key && x.value == y.value;
                          });
    default: return false;
    }
}

// ---- Writing ------------------------------------------------------------------------------------

namespace {

// Bjoern Hoehrmann's UTF-8 decoding automaton: character classes of the bytes, then the states'
// transitions by class. States: 0 accept, 1 reject, others within a sequence.
constexpr std::uint8_t kUtf8Accept = 0, kUtf8Reject = 1;
constexpr std::uint8_t kUtf8[400] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    8, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 11, 6, 6, 6, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    0, 1, 2, 3, 5, 8, 7, 1, 1, 1, 4, 6, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1,
    1, 2, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1,
    1, 3, 1, 1, 1, 1, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};

std::uint8_t utf8Step(std::uint8_t state, unsigned char byte) {
    return kUtf8[256 + state * 16 + kUtf8[byte]];
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";

void appendString(std::string& out, const std::string& s) {
    out += '"';
    // The bytes of a sequence are held back until it is complete; a byte that breaks one is
    // written as U+FFFD for what came before it and then read again on its own.
    size_t pendingFrom = 0; // start of the sequence under way
    std::uint8_t state = kUtf8Accept;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::uint8_t next = utf8Step(state, c);
        if (next == kUtf8Reject) {
            out += kReplacement;
            if (state != kUtf8Accept) --i; // the byte may begin a sequence of its own
            state = kUtf8Accept;
            continue;
        }
        if (state == kUtf8Accept) pendingFrom = i;
        state = next;
        if (state != kUtf8Accept) continue;
        if (i > pendingFrom) {
            out.append(s, pendingFrom, i + 1 - pendingFrom);
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
                out += esc;
            } else {
                out += char(c);
            }
        }
    }
    if (state != kUtf8Accept) out += kReplacement; // cut short at the end
    out += '"';
}

void appendUnsigned(std::string& out, std::uint64_t v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) out += digits[--n];
}

// The shortest decimal that reads back as v, laid out with the decimal point where it falls for
// exponents -5..14 and in d.ddde+XX form beyond.
void appendDouble(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (std::signbit(v)) out += '-';
    v = std::fabs(v);
    if (v == 0) {
        out += "0.0";
        return;
    }
    // Up to 15 significant digits, a decimal that reads back is the correctly rounded one with
    // its trailing zeros; beyond, the first precision that reads back.
    char buf[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    // buf is d.ddddde±XX.
    char* e = std::strchr(buf, 'e');
    const int exp10 = std::atoi(e + 1);
    std::string d(1, buf[0]);
    d.append(buf + 2, e);
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    const int k = int(d.size()), n = exp10 + 1; // v = 0.d * 10^n
    if (k <= n && n <= 15) {
        out += d;
        out.append(size_t(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 15) {
        out.append(d, 0, size_t(n));
        out += '.';
        out.append(d, size_t(n), std::string::npos);
    } else if (-4 < n && n <= 0) {
        out += "0.";
        out.append(size_t(-n), '0');
        out += d;
    } else {
        out += d[0];
        if (k > 1) {
            out += '.';
            out.append(d, 1, std::string::npos);
        }
        char x[16];
        std::snprintf(x, sizeof x, "e%c%02d", n - 1 < 0 ? '-' : '+', std::abs(n - 1));
        out += x;
    }
}

} // namespace

void Json::dumpTo(std::string& out) const {
    switch (type_) {
    case Type::Null: out += "null"; break;
    case Type::Boolean: out += b_ ? "true" : "false"; break;
    case Type::Integer:
        if (i_ < 0) {
            out += '-';
            appendUnsigned(out, ~std::uint64_t(i_) + 1);
        } else {
            appendUnsigned(out, std::uint64_t(i_));
        }
        break;
    case Type::Unsigned: appendUnsigned(out, u_); break;
    case Type::Float: appendDouble(out, d_); break;
    case Type::String: appendString(out, s_); break;
    case Type::Array:
        out += '[';
        for (size_t i = 0; i < a_.size(); ++i) {
            if (i) out += ',';
            a_[i].dumpTo(out);
        }
        out += ']';
        break;
    case Type::Object:
        out += '{';
        for (size_t i = 0; i < o_.size(); ++i) {
            if (i) out += ',';
            appendString(out, o_[i].key);
            out += ':';
            o_[i].value.dumpTo(out);
        }
        out += '}';
        break;
    }
}

std::string Json::dump() const {
    std::string out;
    dumpTo(out);
    return out;
}

std::ostream& operator<<(std::ostream& os, const Json& j) {
    return os << j.dump();
}

// ---- Reading ------------------------------------------------------------------------------------

namespace {

class Parser {
  public:
    Parser(std::string_view text, int maxDepth) : t_(text), maxDepth_(maxDepth) {}

    Json document() {
        if (t_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
        Json v = value(0);
        skipSpace();
        if (p_ < t_.size()) fail("text after the value");
        return v;
    }

  private:
    [[noreturn]] void fail(const std::string& what, bool deep = false) {
        throw Json::ParseError(what + " at byte " + std::to_string(p_ + 1), deep);
    }
    [[noreturn]] void unexpected(const char* expected) {
        if (p_ >= t_.size()) fail(std::string("unexpected end of text; expected ") + expected);
        const auto c = static_cast<unsigned char>(t_[p_]);
        char got[16];
        if (c > 0x20 && c < 0x7F)
            std::snprintf(got, sizeof got, "'%c'", c);
        else
            std::snprintf(got, sizeof got, "byte 0x%02X", unsigned(c));
        fail(std::string("unexpected ") + got + "; expected " + expected);
    }
    void skipSpace() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
    }
    bool take(char c) {
        if (p_ < t_.size() && t_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    void literal(std::string_view word) {
        if (t_.substr(p_, word.size()) != word) fail("an invalid literal (expected " + std::string(word) + ")");
        p_ += word.size();
    }

    Json value(int depth) {
        skipSpace();
        if (p_ >= t_.size()) unexpected("a value");
        switch (t_[p_]) {
        case '{': return object(depth + 1);
        case '[': return array(depth + 1);
        case '"': return Json(string());
        case 't': literal("true"); return true;
        case 'f': literal("false"); return false;
        case 'n': literal("null"); return nullptr;
        default: return number();
        }
    }

    void enter(int depth) {
        if (depth > maxDepth_) fail("nested more than " + std::to_string(maxDepth_) + " levels deep", true);
        ++p_;
    }

    Json object(int depth) {
        enter(depth);
        Json o = Json::object();
        skipSpace();
        if (take('}')) return o;
        for (;;) {
            skipSpace();
            if (p_ >= t_.size() || t_[p_] != '"') unexpected("a string as the member's name");
            std::string key = string();
            skipSpace();
            if (!take(':')) unexpected("':' after the member's name");
            o[key] = value(depth); // the last of a repeated name wins
            skipSpace();
            if (take('}')) return o;
            if (!take(',')) unexpected("',' or '}' in an object");
        }
    }

    Json array(int depth) {
        enter(depth);
        Json a = Json::array();
        skipSpace();
        if (take(']')) return a;
        for (;;) {
            a.push_back(value(depth));
            skipSpace();
            if (take(']')) return a;
            if (!take(',')) unexpected("',' or ']' in an array");
        }
    }

    unsigned hex4() {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            const char c = p_ < t_.size() ? t_[p_] : '\0';
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                fail("\\u must be followed by four hexadecimal digits");
        }
        return v;
    }

    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    std::string string() {
        ++p_; // the opening quote
        std::string out;
        std::uint8_t state = kUtf8Accept;
        for (;;) {
            if (p_ >= t_.size()) fail("unexpected end of text in a string");
            const auto c = static_cast<unsigned char>(t_[p_]);
            if (state != kUtf8Accept || c >= 0x80) {
                state = utf8Step(state, c);
                if (state == kUtf8Reject) fail("a string that is not valid UTF-8");
                out += char(c);
                ++p_;
                continue;
            }
            if (c == '"') {
                ++p_;
                return out;
            }
            if (c < 0x20) fail("a control character in a string (it must be written as an escape)");
            if (c != '\\') {
                out += char(c);
                ++p_;
                continue;
            }
            ++p_;
            const char e = p_ < t_.size() ? t_[p_] : '\0';
            ++p_;
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xDC00 && cp <= 0xDFFF) fail("a low surrogate \\u escape without a high one before it");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (t_.substr(p_, 2) != "\\u") fail("a high surrogate \\u escape without a low one after it");
                    p_ += 2;
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("a high surrogate \\u escape without a low one after it");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default: --p_; fail("an invalid escape in a string");
            }
        }
    }

    bool digit() const { return p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9'; }

    Json number() {
        const size_t start = p_;
        const bool negative = take('-');
        if (!digit()) unexpected("a value");
        if (!take('0'))
            while (digit()) ++p_;
        bool whole = true;
        if (take('.')) {
            whole = false;
            if (!digit()) unexpected("a digit after the decimal point");
            while (digit()) ++p_;
        }
        if (take('e') || take('E')) {
            whole = false;
            if (!take('+')) take('-');
            if (!digit()) unexpected("a digit in the exponent");
            while (digit()) ++p_;
        }
        const std::string text(t_.substr(start, p_ - start));
        if (whole) {
            // Integers keep their exact value while 64 bits hold it.
            std::uint64_t m = 0;
            bool fits = true;
            for (size_t i = negative ? 1 : 0; i < text.size() && fits; ++i) {
                const unsigned d = unsigned(text[i] - '0');
                if (m > (UINT64_MAX - d) / 10)
                    fits = false;
                else
                    m = m * 10 + d;
            }
            if (fits && !negative) return m;
            if (fits && m <= std::uint64_t(INT64_MAX) + 1) return std::int64_t(~m + 1);
        }
        const double v = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(v)) {
            p_ = start;
            fail("number overflow: " + (text.size() > 30 ? text.substr(0, 27) + "..." : text) +
                 " lies beyond the range of a double");
        }
        return v;
    }

    std::string_view t_;
    size_t p_ = 0;
    int maxDepth_;
};

} // namespace

Json Json::parse(std::string_view text, int maxDepth) {
    return Parser(text, maxDepth).document();
}

} // namespace lv::driver
