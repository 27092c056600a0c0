/*
 * Holds a JSON value as a type tag over shared storage, and turns such values into text and back.
 * The tag decides which member is alive, so construction, copying, moving and destruction all go
 * through it, with moveFrom and destroy carrying the ownership rules. Objects are kept as a
 * sequence sorted by key, which lookups, insertion, comparison and the written order rely on.
 * Writing recurses through dumpTo into one output string; reading runs a recursive-descent Parser
 * that builds values with push_back and operator[] and throws on the first error. Both directions
 * share one UTF-8 automaton: the reader refuses malformed bytes, while the writer replaces them.
 */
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
    // The kinds share storage, so the string must be constructed in place; assigning to s_ would
    // act on an object that does not exist yet.
    new (&s_) std::string(s);
}

Json::Json(std::string s) : type_(Type::String) {
    new (&s_) std::string(std::move(s));
}

Json::Json(const std::vector<std::string>& items) : type_(Type::Array) {
    new (&a_) Array(items.begin(), items.end());
}

// A braced list becomes an object when each item is a two-element array starting with a string,
// otherwise an array. So {{"a", 1}, {"b", 2}} is an object and {"a", 1} is an array. An empty list
// passes the test as well and gives an empty object; an array of string pairs needs Json::array to
// stay an array.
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
    // emplace keeps the first of two equal keys, so a repeated name in the list does not replace
    // the earlier value.
    for (const Json& p : items) emplace(p.a_[0].s_, p.a_[1]);
}

Json::Json(const Json& other) : type_(other.type_) {
    switch (type_) {
    case Type::String: new (&s_) std::string(other.s_); break;
    case Type::Array: new (&a_) Array(other.a_); break;
    case Type::Object: new (&o_) Object(other.o_); break;
    // Booleans and numbers are carried over as one raw word, whichever of them the tag names; null
    // has nothing that matters in it.
    default: u_ = other.u_; break;
    }
}

Json::Json(Json&& other) noexcept {
    moveFrom(other);
}

Json& Json::operator=(const Json& other) {
    if (this != &other) {
        // The copy is made before anything is destroyed. This value stays intact if copying
        // throws, and `other` may be a part of this value, as in j = j["x"].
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

// Leaves a null value behind, which is the empty state moveFrom needs. Calling it a second time
// does nothing harmful, because the tag no longer names a live string, array or object.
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
    // A moved-from string or container still has to be destructed; this does it and resets the
    // source's tag to null.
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

// Being [[noreturn]], it can end a switch's default branch in functions that must return a value.
[[noreturn]] void wrongKind(const char* wanted) {
    throw std::logic_error(std::string("the JSON value is not ") + wanted);
}

} // namespace

bool Json::boolean() const {
    if (type_ != Type::Boolean) wrongKind("a boolean");
    return b_;
}

// Converts between the number kinds instead of insisting on the stored one. A float loses its
// fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
long long Json::integer() const {
    switch (type_) {
    case Type::Integer: return i_;
    case Type::Unsigned: return static_cast<long long>(u_);
    case Type::Float: return static_cast<long long>(d_);
    default: wrongKind("a number");
    }
}

// A negative integer wraps modulo 2^64, so -1 comes back as 18446744073709551615.
unsigned long long Json::unsignedInteger() const {
    switch (type_) {
    case Type::Integer: return static_cast<unsigned long long>(i_);
    case Type::Unsigned: return u_;
    case Type::Float: return static_cast<unsigned long long>(d_);
    default: wrongKind("a number");
    }
}

// Integers above 2^53 in magnitude may be rounded here, since a double has 53 bits of precision.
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

// Scalars and null count as 0, and so does a string, whatever its length.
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
    // Reuses the const overload for its kind and range checks; casting const away is allowed
    // because this object is not const here.
    return const_cast<Json&>(std::as_const(*this)[i]);
}

// Null turns into an array on the first push. The value is taken by copy or move before the array
// grows, so pushing one of the array's own elements works.
void Json::push_back(Json v) {
    if (type_ == Type::Null) *this = array();
    if (type_ != Type::Array) wrongKind("an array");
    a_.push_back(std::move(v));
}

namespace {

// Gives the position of the key, or the place where it must be inserted to keep the members
// sorted. Keys compare byte by byte, so "B" comes before "a". Whoever renames keys through the
// mutable items() must keep this order, or the binary search misses members.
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

// Inserts a null member when the key is absent, so even a mere lookup on a non-const object can
// change it. The reference holds only until the next insertion, which may shift or reallocate the
// members.
Json& Json::operator[](std::string_view key) {
    if (type_ == Type::Null) *this = object();
    if (type_ != Type::Object) wrongKind("an object");
    // lowerBound yields a const iterator; going through its offset gives the mutable one at the
    // same place.
    auto it = o_.begin() + (lowerBound(o_, key) - o_.cbegin());
    if (it == o_.end() || it->key != key) it = o_.insert(it, Member{std::string(key), Json()});
    return it->value;
}

// Neither inserts nor throws: a missing key, or a value that is no object, gives a shared null.
// Chains such as j["a"]["b"] on a const value therefore end in null when "a" is absent.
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

// Adds only what is absent. With {"a":1}, emplace("a", 2) returns false and keeps 1, whereas
// assigning through operator[] would store 2.
bool Json::emplace(std::string key, Json v) {
    if (type_ == Type::Null) *this = object();
    if (type_ != Type::Object) wrongKind("an object");
    auto it = o_.begin() + (lowerBound(o_, key) - o_.cbegin());
    if (it != o_.end() && it->key == key) return false;
    o_.insert(it, Member{std::move(key), std::move(v)});
    return true;
}

// On anything but an object this gives an empty list, so a loop over it does nothing; the mutable
// overload throws instead, as there is no list to hand out for changes.
const Json::Object& Json::items() const {
    static const Object none;
    return type_ == Type::Object ? o_ : none;
}

Json::Object& Json::items() {
    if (type_ != Type::Object) wrongKind("an object");
    return o_;
}

// An iterator holds an element pointer for arrays or a member pointer for objects, the other one
// being null. For other kinds begin and end are both default iterators, so a loop has no steps.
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

// Searches objects only. On an array the result is the array's own end(), so comparing with end()
// works for each kind.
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
        // One float is enough to compare as doubles, so 1 equals 1.0. Large integers are rounded
        // on the way: 9007199254740993 equals the float 9007199254740992.
        if (a.type_ == T::Float || b.type_ == T::Float) return a.number() == b.number();
        // Two integers: equal when of one sign and one magnitude.
        bool an = a.type_ == T::Integer && a.i_ < 0, bn = b.type_ == T::Integer && b.i_ < 0;
        // The sign test is needed because the bits alone mislead: signed -1 and unsigned
        // 18446744073709551615 have the same word. Signed 5 and unsigned 5 agree in both tests and
        // are equal.
        return an == bn && a.u_ == b.u_;
    }
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
    case T::Null: return true;
    case T::Boolean: return a.b_ == b.b_;
    case T::String: return a.s_ == b.s_;
    case T::Array: return a.a_ == b.a_;
    case T::Object:
        // Members are sorted by key, so walking both in step compares them regardless of the order
        // in which they were inserted.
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

// The first 256 entries turn a byte into its class; from there on each state has a row of 16
// entries, indexed by class. The 144 remaining entries hold nine rows, so states run from 0 to 8.
std::uint8_t utf8Step(std::uint8_t state, unsigned char byte) {
    return kUtf8[256 + state * 16 + kUtf8[byte]];
}

// U+FFFD encoded as UTF-8.
constexpr char kReplacement[] = "\xEF\xBF\xBD";
// The characters written as a backslash and a letter, and their letters.
constexpr char kEscaped[] = "\"\\\b\f\n\r\t";
// Entry i here belongs to entry i of kEscaped, and the two must change together. appendString
// looks up the character to find its letter, Parser::string looks up the letter to find its
// character.
constexpr char kEscapeLetters[] = "\"\\bfnrt";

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
            // Stepping back cannot go below zero, since being within a sequence means that at
            // least one byte was read before. For the bytes C3 28 the result is U+FFFD followed by
            // "(", not U+FFFD alone.
            if (state != kUtf8Accept) --i; // the byte may begin a sequence of its own
            state = kUtf8Accept;
            continue;
        }
        if (state == kUtf8Accept) pendingFrom = i;
        state = next;
        if (state != kUtf8Accept) continue;
        // A sequence of several bytes has just been completed and is copied whole. A single ASCII
        // byte has i == pendingFrom and goes on to the escapes.
        if (i > pendingFrom) {
            out.append(s, pendingFrom, i + 1 - pendingFrom);
            continue;
        }
        if (const char* e = c ? std::strchr(kEscaped, c) : nullptr) {
            out += '\\';
            out += kEscapeLetters[e - kEscaped];
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
            out += esc;
        } else {
            out += char(c);
        }
    }
    if (state != kUtf8Accept) out += kReplacement; // cut short at the end
    out += '"';
}

// Digits come out lowest first and are written backwards. The do-while gives "0" for zero, and 24
// places are enough for the 20 digits of the largest value.
void appendUnsigned(std::string& out, std::uint64_t v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) out += digits[--n];
}

// The digits of a positive finite double by Florian Loitsch's Grisu2 ("Printing Floating-Point
// Numbers Quickly and Accurately with Integers", PLDI 2010), in the form the replies have always
// had (the variant nlohmann::json writes, which was their first writer): digits that read back
// as the same double, the shortest in nearly all cases. v = digits * 10^exp10.
struct DiyFp { // f * 2^e
    std::uint64_t f;
    int e;
};

DiyFp mul(DiyFp x, DiyFp y) { // the upper 64 bits of the product, rounded
    const std::uint64_t a = x.f >> 32, b = x.f & 0xFFFFFFFFu, c = y.f >> 32, d = y.f & 0xFFFFFFFFu;
    const std::uint64_t ac = a * c, bc = b * c, ad = a * d, bd = b * d;
    // The last term is half of the part about to be dropped, which makes the result round to
    // nearest. Each of the four terms is below 2^32, so the sum cannot overflow.
    std::uint64_t mid = (bd >> 32) + (ad & 0xFFFFFFFFu) + (bc & 0xFFFFFFFFu) + (std::uint64_t(1) << 31);
    return {ac + (ad >> 32) + (bc >> 32) + (mid >> 32), x.e + y.e + 64};
}

// Shifts until the top bit is set, keeping the value the same. The loop would never end for f ==
// 0, which is why zero must be handled before grisu2 is called.
DiyFp normalize(DiyFp x) {
    while (!(x.f >> 63)) {
        x.f <<= 1;
        --x.e;
    }
    return x;
}

struct CachedPower { // f * 2^e ~= 10^k
    std::uint64_t f;
    int e, k;
};

// The powers go from 10^-300 to 10^324 in steps of 8, so the entry for k is at (300 + k) / 8. For
// example 0x9C40000000000000 is 40000 * 2^48, and times 2^-50 that makes 10^4.
constexpr CachedPower kCachedPowers[79] = {
    {0xAB70FE17C79AC6CA, -1060, -300}, {0xFF77B1FCBEBCDC4F, -1034, -292}, {0xBE5691EF416BD60C, -1007, -284},
    {0x8DD01FAD907FFC3C, -980, -276}, {0xD3515C2831559A83, -954, -268}, {0x9D71AC8FADA6C9B5, -927, -260},
    {0xEA9C227723EE8BCB, -901, -252}, {0xAECC49914078536D, -874, -244}, {0x823C12795DB6CE57, -847, -236},
    {0xC21094364DFB5637, -821, -228}, {0x9096EA6F3848984F, -794, -220}, {0xD77485CB25823AC7, -768, -212},
    {0xA086CFCD97BF97F4, -741, -204}, {0xEF340A98172AACE5, -715, -196}, {0xB23867FB2A35B28E, -688, -188},
    {0x84C8D4DFD2C63F3B, -661, -180}, {0xC5DD44271AD3CDBA, -635, -172}, {0x936B9FCEBB25C996, -608, -164},
    {0xDBAC6C247D62A584, -582, -156}, {0xA3AB66580D5FDAF6, -555, -148}, {0xF3E2F893DEC3F126, -529, -140},
    {0xB5B5ADA8AAFF80B8, -502, -132}, {0x87625F056C7C4A8B, -475, -124}, {0xC9BCFF6034C13053, -449, -116},
    {0x964E858C91BA2655, -422, -108}, {0xDFF9772470297EBD, -396, -100}, {0xA6DFBD9FB8E5B88F, -369, -92},
    {0xF8A95FCF88747D94, -343, -84}, {0xB94470938FA89BCF, -316, -76}, {0x8A08F0F8BF0F156B, -289, -68},
    {0xCDB02555653131B6, -263, -60}, {0x993FE2C6D07B7FAC, -236, -52}, {0xE45C10C42A2B3B06, -210, -44},
    {0xAA242499697392D3, -183, -36}, {0xFD87B5F28300CA0E, -157, -28}, {0xBCE5086492111AEB, -130, -20},
    {0x8CBCCC096F5088CC, -103, -12}, {0xD1B71758E219652C, -77, -4}, {0x9C40000000000000, -50, 4},
    {0xE8D4A51000000000, -24, 12}, {0xAD78EBC5AC620000, 3, 20}, {0x813F3978F8940984, 30, 28},
    {0xC097CE7BC90715B3, 56, 36}, {0x8F7E32CE7BEA5C70, 83, 44}, {0xD5D238A4ABE98068, 109, 52},
    {0x9F4F2726179A2245, 136, 60}, {0xED63A231D4C4FB27, 162, 68}, {0xB0DE65388CC8ADA8, 189, 76},
    {0x83C7088E1AAB65DB, 216, 84}, {0xC45D1DF942711D9A, 242, 92}, {0x924D692CA61BE758, 269, 100},
    {0xDA01EE641A708DEA, 295, 108}, {0xA26DA3999AEF774A, 322, 116}, {0xF209787BB47D6B85, 348, 124},
    {0xB454E4A179DD1877, 375, 132}, {0x865B86925B9BC5C2, 402, 140}, {0xC83553C5C8965D3D, 428, 148},
    {0x952AB45CFA97A0B3, 455, 156}, {0xDE469FBD99A05FE3, 481, 164}, {0xA59BC234DB398C25, 508, 172},
    {0xF6C69A72A3989F5C, 534, 180}, {0xB7DCBF5354E9BECE, 561, 188}, {0x88FCF317F22241E2, 588, 196},
    {0xCC20CE9BD35C78A5, 614, 204}, {0x98165AF37B2153DF, 641, 212}, {0xE2A0B5DC971F303A, 667, 220},
    {0xA8D9D1535CE3B396, 694, 228}, {0xFB9B7CD9A4A7443C, 720, 236}, {0xBB764C4CA7A44410, 747, 244},
    {0x8BAB8EEFB6409C1A, 774, 252}, {0xD01FEF10A657842C, 800, 260}, {0x9B10A4E5E9913129, 827, 268},
    {0xE7109BFBA19C0C9D, 853, 276}, {0xAC2820D9623BF429, 880, 284}, {0x80444B5E7AA7CF85, 907, 292},
    {0xBF21E44003ACDD2D, 933, 300}, {0x8E679C2F5E44FF8F, 960, 308}, {0xD433179D9C8CB841, 986, 316},
    {0x9E19DB92B4E31BA9, 1013, 324},
};

// The digits so far lie `rest` below the upper bound, the true value `dist` below it, and the
// permitted interval is `delta` wide. Lowering the last digit adds tenK to rest; this goes on
// while it stays in the interval and comes nearer to the value. With dist 10, delta 20, rest 3 and
// tenK 5, one step gives rest 8; a second would give 13, which is farther from 10, so it stops.
void grisuRound(char* buf, int len, std::uint64_t dist, std::uint64_t delta, std::uint64_t rest, std::uint64_t tenK) {
    while (rest < dist && delta - rest >= tenK && (rest + tenK < dist || dist - rest > rest + tenK - dist)) {
        buf[len - 1]--;
        rest += tenK;
    }
}

void grisu2(double value, char* buf, int& len, int& exp10) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t hidden = std::uint64_t(1) << 52;
    // The shift keeps the sign bit in E, so the value must not carry a sign; appendDouble strips
    // it first.
    const std::uint64_t E = bits >> 52, F = bits & (hidden - 1);
    // 1075 is the exponent bias 1023 plus the 52 fraction bits. Subnormals have no hidden bit and
    // use the exponent of E == 1. For 1.0, E is 1023 and F is 0, giving 2^52 * 2^-52.
    const DiyFp v = E == 0 ? DiyFp{F, 1 - 1075} : DiyFp{F + hidden, int(E) - 1075};
    // The boundaries halfway to the neighbouring doubles (the lower one closer at a power of two).
    const DiyFp plus = normalize({2 * v.f + 1, v.e - 1});
    DiyFp minus = F == 0 && E > 1 ? DiyFp{4 * v.f - 1, v.e - 2} : DiyFp{2 * v.f - 1, v.e - 1};
    // Brought to plus's exponent, which w also gets when normalized. The three scaled values below
    // then share one exponent and can be subtracted as plain integers.
    minus = {minus.f << (minus.e - plus.e), plus.e};
    const DiyFp w = normalize(v);

    // A cached power of ten that brings the exponent into [-60, -32].
    const int f = -60 - plus.e - 1;
    // 78913 / 2^18 approximates log10(2), so k is the power of ten needed, rounded up; the + 7 in
    // the index rounds on to the next entry. For 1.0, plus.e is -63, f is 2, k is 1 and the index
    // 38, which holds 10^4; the product's exponent is -63 - 50 + 64 = -49.
    const int k = (f * 78913) / (1 << 18) + int(f > 0);
    const CachedPower& c = kCachedPowers[(300 + k + 7) / 8];
    const DiyFp cached{c.f, c.e};
    const DiyFp W = mul(w, cached), Wm = mul(minus, cached), Wp = mul(plus, cached);
    // The products are rounded, so the interval is narrowed by one unit at each end. Digits chosen
    // inside it then surely read back as the same double.
    const DiyFp Mm{Wm.f + 1, Wm.e}, Mp{Wp.f - 1, Wp.e};
    exp10 = -c.k;

    std::uint64_t delta = Mp.f - Mm.f, dist = Mp.f - W.f;
    const int shift = -Mp.e;
    const std::uint64_t one = std::uint64_t(1) << shift;
    // Splits the upper bound into its whole part and fraction. A shift of at least 32 makes the
    // whole part fit 32 bits, and one of at most 60 leaves room to multiply the fraction by 10.
    auto p1 = std::uint32_t(Mp.f >> shift);
    std::uint64_t p2 = Mp.f & (one - 1);
    std::uint32_t pow10 = 1;
    int n = 1;
    // Counts the digits of p1. The n < 10 test comes first because pow10 * 10 would overflow 32
    // bits once pow10 is 10^9.
    while (n < 10 && p1 >= pow10 * 10) {
        pow10 *= 10;
        ++n;
    }
    len = 0;
    while (n > 0) {
        buf[len++] = char('0' + p1 / pow10);
        p1 %= pow10;
        --n;
        const std::uint64_t rest = (std::uint64_t(p1) << shift) + p2;
        // What is cut off fits in the interval, so the digits suffice and the n unwritten ones
        // move into the exponent. For 1.0 scaled to 10000, the digit "1" is enough: exp10 goes
        // from -4 to 0.
        if (rest <= delta) {
            exp10 += n;
            grisuRound(buf, len, dist, delta, rest, std::uint64_t(pow10) << shift);
            return;
        }
        pow10 /= 10;
    }
    int m = 0;
    for (;;) {
        // Each round pulls one fraction digit above the binary point. delta and dist grow by 10 as
        // well, to stay in the same unit as the remainder they are compared with.
        p2 *= 10;
        buf[len++] = char('0' + (p2 >> shift));
        p2 &= one - 1;
        ++m;
        delta *= 10;
        dist *= 10;
        if (p2 <= delta) break;
    }
    exp10 -= m;
    grisuRound(buf, len, dist, delta, p2, one);
}

// Grisu2's digits of v, laid out with the decimal point where it falls for exponents -5..14 and
// in d.ddde+XX form beyond.
void appendDouble(std::string& out, double v) {
    // JSON has no notation for infinities and NaN, so they become null and do not read back as
    // numbers.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // signbit also catches negative zero, which is written as "-0.0".
    if (std::signbit(v)) out += '-';
    v = std::fabs(v);
    if (v == 0) {
        out += "0.0";
        return;
    }
    char digits[24];
    int len = 0, exp10 = 0;
    grisu2(v, digits, len, exp10);
    const std::string d(digits, size_t(len));
    const int k = len, n = len + exp10; // v = 0.d * 10^n
    // Whole values: 1500 has digits "15" and n = 4, giving "1500.0". The ".0" makes Parser::number
    // read it back as a float and not an integer.
    if (k <= n && n <= 15) {
        out += d;
        out.append(size_t(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 15) {
        out.append(d, 0, size_t(n));
        out += '.';
        out.append(d, size_t(n), std::string::npos);
    } else if (-4 < n && n <= 0) {
        // With n = -3 the digits "12" give "0.00012"; one place smaller, n = -4, falls to the
        // exponent form as "1.2e-05".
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
            // The magnitude is formed in unsigned arithmetic, because negating the smallest signed
            // value would overflow.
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

// Works on p_, the index of the next unread byte. Each method starts at the first byte of its
// construct and leaves p_ just past the last; errors leave by exception, with a position taken
// from p_.
class Parser {
  public:
    Parser(std::string_view text, int maxDepth) : t_(text), maxDepth_(maxDepth) {}

    Json document() {
        // Skips a UTF-8 byte order mark; it still counts in the byte positions of error messages.
        if (t_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
        Json v = value(0);
        skipSpace();
        if (p_ < t_.size()) fail("text after the value");
        return v;
    }

  private:
    // Positions are reported from 1. `deep` lets a catcher tell the nesting limit from malformed
    // text.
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

    // `depth` is the number of arrays and objects open around this value, 0 at the top. Anything
    // that starts no other kind goes to number(), which reports it if it is no number either.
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

    // Checked before going further in, which bounds the recursion and so the stack used. With a
    // limit of 2, "[[1]]" passes and "[[[" fails at the third bracket; a limit of 0 admits scalars
    // only.
    void enter(int depth) {
        if (depth > maxDepth_) fail("nested more than " + std::to_string(maxDepth_) + " levels deep", true);
        ++p_;
    }

    Json object(int depth) {
        enter(depth);
        Json o = Json::object();
        skipSpace();
        // The closing brace is accepted here or after a value, not after a comma, so {"a":1,} is
        // refused.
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
            // Past the end a zero byte stands in, which is no hexadecimal digit and so leads to
            // the failure below.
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

    // Takes a code point with surrogates already resolved by string(). U+00E9 gives C3 A9: 0xE9 >>
    // 6 is 3, and its low six bits are 0x29.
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
            // Within a sequence even a quote goes to the automaton, which rejects it, so a cut-off
            // character cannot swallow or hide the string's end. Plain ASCII skips the automaton.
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
            if (const char* at = e ? std::strchr(kEscapeLetters, e) : nullptr) {
                out += kEscaped[at - kEscapeLetters];
                continue;
            }
            switch (e) {
            case '/': out += '/'; break;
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
            // p_ has already moved past the escape's letter; stepping back makes the message point
            // at it.
            default: --p_; fail("an invalid escape in a string");
            }
        }
    }

    bool digit() const { return p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9'; }

    Json number() {
        const size_t start = p_;
        const bool negative = take('-');
        if (!digit()) unexpected("a value");
        // A leading zero stands alone: in "012" the number ends after the 0 and the caller rejects
        // the 1 that follows.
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
                // Tests whether m * 10 + d would exceed 64 bits without computing it.
                // 18446744073709551615 still passes at its last digit; ending in 6 it does not,
                // and is read as a double.
                if (m > (UINT64_MAX - d) / 10)
                    fits = false;
                else
                    m = m * 10 + d;
            }
            if (fits && !negative) return m;
            // The magnitude may reach 2^63, so -9223372036854775808 stays exact. ~m + 1 negates in
            // unsigned arithmetic; "-0" gives the integer 0.
            if (fits && m <= std::uint64_t(INT64_MAX) + 1) return std::int64_t(~m + 1);
        }
        // strtod needs a terminated string, which the view does not promise; `text` is the copy
        // that provides it.
        const double v = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(v)) {
            // Moves back so that the reported position is the start of the number, not its end.
            p_ = start;
            fail("number overflow: " + (text.size() > 30 ? text.substr(0, 27) + "..." : text) +
                 " lies beyond the range of a double");
        }
        return v;
    }

    // Only a view: the caller's text must outlive the parser. The values built from it own copies
    // of their strings.
    std::string_view t_;
    size_t p_ = 0;
    int maxDepth_;
};

} // namespace

Json Json::parse(std::string_view text, int maxDepth) {
    return Parser(text, maxDepth).document();
}

} // namespace lv::driver
