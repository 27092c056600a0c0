// The JSON value of the automation language: commands are parsed into it and replies built of it.
//
// A value is null, a boolean, an integer (signed or unsigned 64 bits, as written), a double, a
// string (UTF-8 bytes as given), an array or an object. Objects keep their keys sorted and unique,
// so a reply's keys come out in the same order whatever order they were set in.
//
// Reading follows RFC 8259 exactly, with a leading byte order mark skipped; nesting deeper than
// the caller's limit is refused before it is built, so hostile input cannot exhaust the stack.
// Writing is compact (no spaces); doubles are written with Grisu2's digits (they read back as the
// same double, and are the shortest that do in nearly all cases), with ".0" on whole doubles and
// an exponent outside 1e-5..1e15; non-finite numbers as null; control characters as \u00xx;
// bytes that are not UTF-8 as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lv::driver {

class Json {
  public:
    enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
    struct Member;
    using Array = std::vector<Json>;
    using Object = std::vector<Member>; // sorted by key, each key once

    // Text that is not JSON. tooDeep: it nests beyond the limit given to parse() (it may be
    // valid JSON otherwise).
    class ParseError : public std::runtime_error {
      public:
        ParseError(const std::string& what, bool deep) : std::runtime_error(what), tooDeep(deep) {}
        bool tooDeep;
    };

    Json() noexcept : i_(0) {}
    Json(std::nullptr_t) noexcept : i_(0) {}
    Json(bool v) noexcept : type_(Type::Boolean) { b_ = v; }
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    Json(I v) noexcept {
        if constexpr (std::is_signed_v<I>) {
            type_ = Type::Integer;
            i_ = v;
        } else {
            type_ = Type::Unsigned;
            u_ = v;
        }
    }
    Json(double v) noexcept : type_(Type::Float) { d_ = v; }
    Json(const char* s);
    Json(std::string s);
    Json(const std::vector<std::string>& items); // an array of strings
    // An object when every item is a two-item array starting with a string (the key), as in
    // {{"ok", true}, {"error", text}}; otherwise an array of the items.
    Json(std::initializer_list<Json> items);
    Json(const Json& other);
    Json(Json&& other) noexcept;
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept;
    ~Json();

    static Json array();
    static Json array(std::initializer_list<Json> items);
    static Json object();
    // Throws ParseError.
    static Json parse(std::string_view text, int maxDepth = 512);

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::Null; }
    bool is_boolean() const { return type_ == Type::Boolean; }
    bool is_number() const { return type_ >= Type::Integer && type_ <= Type::Float; }
    bool is_number_integer() const { return type_ == Type::Integer || type_ == Type::Unsigned; }
    bool is_number_unsigned() const { return type_ == Type::Unsigned; }
    bool is_number_float() const { return type_ == Type::Float; }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_object() const { return type_ == Type::Object; }

    // The value as a C++ value; std::logic_error when it is of another kind. Numbers convert
    // between integer and floating kinds as static_cast does.
    bool boolean() const;
    long long integer() const;
    unsigned long long unsignedInteger() const;
    double number() const;
    const std::string& str() const;
    template <class T> T get() const {
        if constexpr (std::is_same_v<T, bool>)
            return boolean();
        else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>)
            return static_cast<T>(unsignedInteger());
        else if constexpr (std::is_integral_v<T>)
            return static_cast<T>(integer());
        else if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(number());
        else if constexpr (std::is_same_v<T, std::string>)
            return str();
        else if constexpr (std::is_same_v<T, Json>)
            return *this;
        else
            static_assert(sizeof(T) == 0, "no conversion from JSON to this type");
    }
    explicit operator bool() const { return boolean(); }

    // Items of an array or members of an object; 0 for anything else.
    size_t size() const;
    bool empty() const { return size() == 0; }

    // ---- arrays (a null value becomes an empty array on push_back) ----
    const Json& operator[](size_t i) const; // std::out_of_range past the end
    Json& operator[](size_t i);
    const Json& at(size_t i) const { return (*this)[i]; }
    void push_back(Json v);

    // ---- objects ----
    // Inserts a null member when the key is absent; a null value becomes an empty object.
    Json& operator[](std::string_view key);
    // The member's value, or null when it is absent.
    const Json& operator[](std::string_view key) const;
    const Json& at(std::string_view key) const; // std::out_of_range when absent
    bool contains(std::string_view key) const;
    template <class T> T value(std::string_view key, T fallback) const {
        const Json* v = member(key);
        return v ? v->get<T>() : fallback;
    }
    std::string value(std::string_view key, const char* fallback) const { return value(key, std::string(fallback)); }
    // Adds the member unless the key is present already; true if it was added.
    bool emplace(std::string key, Json v);
    // The members in key order (empty for anything but an object).
    const Object& items() const;
    Object& items(); // std::logic_error for anything but an object

    // ---- iteration over an array's items or an object's members' values ----
    template <bool Const> class Iter {
        using J = std::conditional_t<Const, const Json, Json>;
        using M = std::conditional_t<Const, const Member, Member>;

      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Json;
        using difference_type = std::ptrdiff_t;
        using pointer = J*;
        using reference = J&;
        Iter() = default;
        Iter(J* item, M* member) : item_(item), member_(member) {}
        J& operator*() const;
        J* operator->() const { return &**this; }
        Iter& operator++() {
            if (member_)
                ++member_;
            else
                ++item_;
            return *this;
        }
        bool operator==(const Iter& o) const { return item_ == o.item_ && member_ == o.member_; }
        bool operator!=(const Iter& o) const { return !(*this == o); }
        const std::string& key() const; // for an object's member
        J& value() const { return **this; }

      private:
        J* item_ = nullptr; // set for arrays
        M* member_ = nullptr; // set for objects
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;

    // Compact text; invalid UTF-8 in strings is written as U+FFFD.
    std::string dump() const;
    void dumpTo(std::string& out) const;

    // Numbers compare by value whatever their kind; objects by their members.
    friend bool operator==(const Json& a, const Json& b);
    friend bool operator!=(const Json& a, const Json& b) { return !(a == b); }

  private:
    const Member* findMember(std::string_view key) const;
    const Json* member(std::string_view key) const;
    void destroy() noexcept;
    void moveFrom(Json& other) noexcept;

    Type type_ = Type::Null;
    union {
        bool b_;
        std::int64_t i_;
        std::uint64_t u_;
        double d_;
        std::string s_;
        Array a_;
        Object o_;
    };
};

struct Json::Member {
    std::string key;
    Json value;
};

template <bool Const> auto Json::Iter<Const>::operator*() const -> J& {
    return member_ ? member_->value : *item_;
}
template <bool Const> const std::string& Json::Iter<Const>::key() const {
    return member_->key;
}

// The compact text on an output stream.
std::ostream& operator<<(std::ostream& os, const Json& j);

} // namespace lv::driver
