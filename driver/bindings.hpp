// The automation driver's tables of what it can reach in the scene, filled by registration
// functions so that each component kind makes itself known in one place:
//
// - methods for `call`: (class name, operation name) -> a function of the component and the JSON
//   arguments. `method<T>(cls, name, &T::Op)` or `function<T>(cls, name, lambda(T&, args...))`
//   converts the arguments from JSON by the parameter types (numbers, bools, strings, Vec2/Vec3 as
//   arrays, enumerations by their registered names, lists of these, scene objects by path) and the
//   result back to JSON;
// - targets for `call` named by an alias ("Eye:right");
// - enumerations: the names by which arguments and results of an enumeration type are written;
// - describers for `get`: each adds the entries of the component kinds it knows to an object's
//   "components";
// - setters for `set`: the value kinds a control accepts, in the order registered;
// - locators for `press`: the screen point of an object that is not placed by the main camera
//   (an interface element);
// - state sections for `state`: each adds the part of the app it knows, or nothing when that part
//   is absent;
// - ops: commands of their own that a part of the app adds (the motility model's).
//
// Every conversion checks its input fully before anything is called: a bad argument throws
// CommandError naming the argument, and the component is not touched.
#pragma once

#include "driver/json_util.hpp"
#include "engine/object.hpp"

#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace lv {
class World;
}

namespace lv::driver {

// A command that cannot be carried out; what() is the sentence of the error reply.
class CommandError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A JSON value shortened for an error message.
std::string describeValue(const json& j);

class Bindings;

// A registered callable, called through one plain function pointer. What is registered here is
// small and trivially copyable (member function pointers, lambdas capturing nothing or such
// values), so it is kept in place: std::function would add a class with its copy, destruction
// and type queries for every registration.
template <class Sig> class SmallFn;
template <class R, class... A> class SmallFn<R(A...)> {
  public:
    SmallFn() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SmallFn>>> SmallFn(F f) {
        static_assert(std::is_trivially_copyable_v<F> && sizeof(F) <= sizeof(store_) &&
                          alignof(F) <= alignof(std::max_align_t),
                      "a registered callable must be small and trivially copyable");
        std::memcpy(store_, static_cast<const void*>(&f), sizeof(F));
        call_ = [](const void* s, A... a) -> R { return (*static_cast<const F*>(s))(std::forward<A>(a)...); };
    }
    R operator()(A... a) const { return call_(store_, std::forward<A>(a)...); }
    explicit operator bool() const { return call_ != nullptr; }

  private:
    alignas(std::max_align_t) unsigned char store_[16] = {};
    R (*call_)(const void*, A...) = nullptr;
};

// What a conversion may consult: the enumeration names and the scene.
struct Context {
    const Bindings& bindings;
    World& world;
};

class Bindings {
  public:
    // ---- call -----------------------------------------------------------------------------------
    // fn(component, args, context, label): label is "Class.operation", for error messages.
    using MethodFn =
        SmallFn<std::optional<json>(Component&, const json& args, const Context&, const std::string& label)>;
    struct Method {
        std::string label;
        MethodFn fn;
        std::optional<json> operator()(Component& c, const json& args, const Context& ctx) const {
            return fn(c, args, ctx, label);
        }
    };
    void addMethod(const char* cls, const char* name, const MethodFn& fn);
    const Method* findMethod(const std::string& cls, const std::string& name) const;
    std::vector<std::string> methodsOf(const std::string& cls) const;

    // A member operation of T, registered under the class name `cls`.
    template <class T, class R, class... A> void method(const char* cls, const char* name, R (T::*fn)(A...)) {
        addTyped<T, R, std::remove_cvref_t<A>...>(
            cls, name, [fn](T& t, std::remove_cvref_t<A>&... a) -> R { return (t.*fn)(a...); });
    }
    template <class T, class R, class... A>
    void method(const char* cls, const char* name, R (T::*fn)(A...) const) {
        addTyped<T, R, std::remove_cvref_t<A>...>(
            cls, name, [fn](T& t, std::remove_cvref_t<A>&... a) -> R { return (t.*fn)(a...); });
    }
    // A callable taking (T&, args...): for operations that are not one member function (a field
    // read, a class-wide value, an overload).
    template <class T, class F> void function(const char* cls, const char* name, F fn) {
        registerCallable<T>(cls, name, std::move(fn), &F::operator());
    }

    using TargetFn = SmallFn<Component*(World&)>;
    void addTarget(const char* alias, const TargetFn& fn);
    const TargetFn* findTarget(const std::string& alias) const;

    // ---- enumerations ---------------------------------------------------------------------------
    template <class E>
    void enumeration(const char* typeName, std::initializer_list<std::pair<const char*, E>> values) {
        EnumTable& t = enumTable(std::type_index(typeid(E)), typeName);
        for (auto& [n, v] : values) t.values.emplace_back(n, static_cast<long long>(v));
    }
    template <class E> E enumFromJson(const json& j, const std::string& what) const {
        return static_cast<E>(enumValue(std::type_index(typeid(E)), j, what));
    }
    template <class E> json enumToJson(E v) const {
        return enumName(std::type_index(typeid(E)), static_cast<long long>(v));
    }

    // ---- get ------------------------------------------------------------------------------------
    using DescribeFn = SmallFn<void(const GameObject&, json& components, const Context&)>;
    void addDescriber(const DescribeFn& fn) { describers_.push_back(fn); }
    // Adds components[key] = fn(first component of type T) to objects that carry a T.
    template <class T, class F> void describe(const char* key, F fn) {
        addDescriber([key, fn](const GameObject& o, json& out, const Context& ctx) {
            if (T* t = o.getComponent<T>()) out[key] = fn(*t, ctx);
        });
    }
    const std::vector<DescribeFn>& describers() const { return describers_; }

    // ---- set ------------------------------------------------------------------------------------
    // fn(control, value) checks the value's type (throwing CommandError), sets it, and returns the
    // value now shown.
    struct Setter {
        std::string kind;
        SmallFn<bool(const GameObject&)> present;
        SmallFn<json(GameObject&, const json&, const Context&)> set;
    };
    template <class T, class F> void settable(const char* kind, F fn) {
        setters_.push_back({kind, [](const GameObject& o) { return o.getComponent<T>() != nullptr; },
                            [fn](GameObject& o, const json& v, const Context& ctx) {
                                return fn(*o.getComponent<T>(), v, ctx);
                            }});
    }
    const std::vector<Setter>& setters() const { return setters_; }

    // ---- press ----------------------------------------------------------------------------------
    using LocateFn = SmallFn<std::optional<Vec2>(const GameObject&, const Context&)>;
    void addLocator(const LocateFn& fn) { locators_.push_back(fn); }
    const std::vector<LocateFn>& locators() const { return locators_; }

    // ---- state ----------------------------------------------------------------------------------
    using StateFn = SmallFn<void(json& state, const Context&)>;
    void addStateSection(const StateFn& fn) { stateSections_.push_back(fn); }
    const std::vector<StateFn>& stateSections() const { return stateSections_; }

    // ---- ops ------------------------------------------------------------------------------------
    // An op that a part of the app adds to the language: fn(command, context) checks every field
    // (throwing CommandError), carries the command out and returns the reply's fields.
    using OpFn = SmallFn<json(const json& command, const Context&)>;
    void addOp(const char* name, const OpFn& fn) { ops_[name] = fn; }
    const OpFn* findOp(const std::string& name) const {
        auto it = ops_.find(name);
        return it == ops_.end() ? nullptr : &it->second;
    }

  private:
    struct EnumTable {
        std::string typeName;
        std::vector<std::pair<std::string, long long>> values;
    };
    EnumTable& enumTable(std::type_index type, const char* typeName); // emptied
    long long enumValue(std::type_index type, const json& j, const std::string& what) const;
    json enumName(std::type_index type, long long v) const;

    template <class T, class F, class C, class R, class Self, class... A>
    void registerCallable(const char* cls, const char* name, F fn, R (C::*)(Self, A...) const) {
        static_assert(std::is_same_v<std::remove_cvref_t<Self>, T>,
                      "the first parameter must be the component");
        addTyped<T, R, std::remove_cvref_t<A>...>(
            cls, name, [fn](T& t, std::remove_cvref_t<A>&... a) -> R { return fn(t, a...); });
    }

    template <class T, class R, class... A, class F> void addTyped(const char* cls, const char* name, F fn);

    std::map<std::string, std::map<std::string, Method>> methods_;
    std::map<std::string, TargetFn> targets_;
    std::map<std::type_index, EnumTable> enums_;
    std::vector<DescribeFn> describers_;
    std::vector<Setter> setters_;
    std::vector<LocateFn> locators_;
    std::vector<StateFn> stateSections_;
    std::map<std::string, OpFn> ops_;
};

// ---- conversions between JSON and the parameter and result types of operations ------------------

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// Parameters at the end of the list that may be left out (std::optional ones).
template <class... A> constexpr size_t trailingOptionals() {
    constexpr bool opt[] = {IsOptional<A>::value..., false};
    size_t n = 0;
    for (size_t i = sizeof...(A); i > 0 && opt[i - 1]; --i) ++n;
    return n;
}

GameObject* objectFromJson(const json& j, const Context& ctx, const std::string& what);
double numberFromJson(const json& j, const std::string& what);
// A finite number within the range of a float.
float floatFromJson(const json& j, const std::string& what);
long long integerFromJson(const json& j, const std::string& what);
Vec2 vec2FromJson(const json& j, const std::string& what);
Vec3 vec3FromJson(const json& j, const std::string& what);

template <class T> T fromJson(const json& j, const Context& ctx, const std::string& what) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            throw CommandError(what + " must be true or false (got " + describeValue(j) + ")");
        return j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        return ctx.bindings.enumFromJson<T>(j, what);
    } else if constexpr (std::is_integral_v<T>) {
        long long v = integerFromJson(j, what);
        if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
            v > static_cast<long long>(std::numeric_limits<T>::max()))
            throw CommandError(what + " is out of range (got " + describeValue(j) + ")");
        return static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return floatFromJson(j, what);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(numberFromJson(j, what));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) throw CommandError(what + " must be a string (got " + describeValue(j) + ")");
        return j.get<std::string>();
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return vec2FromJson(j, what);
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return vec3FromJson(j, what);
    } else if constexpr (std::is_same_v<T, GameObject*>) {
        return objectFromJson(j, ctx, what);
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) return std::nullopt;
        return fromJson<typename T::value_type>(j, ctx, what);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) throw CommandError(what + " must be a list (got " + describeValue(j) + ")");
        T out;
        for (size_t i = 0; i < j.size(); ++i)
            out.push_back(
                fromJson<typename T::value_type>(j[i], ctx, "item " + std::to_string(i + 1) + " of " + what));
        return out;
    } else {
        static_assert(sizeof(T) == 0, "no JSON conversion for this parameter type");
    }
}

template <class T> json resultToJson(const T& v, const Context& ctx) {
    if constexpr (std::is_same_v<T, bool>) {
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        return ctx.bindings.enumToJson(v);
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<long long>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return num(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Quat> ||
                         std::is_same_v<T, Color>) {
        return toJson(v);
    } else if constexpr (std::is_pointer_v<T> &&
                         std::is_base_of_v<GameObject, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        return v ? json(v->path()) : json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        json out = json::array();
        for (const auto& e : v) out.push_back(resultToJson(e, ctx));
        return out;
    } else if constexpr (std::is_same_v<T, json>) {
        return v;
    } else {
        static_assert(sizeof(T) == 0, "no JSON conversion for this result type");
    }
}

// The parts of a call that do not depend on the operation's types.
[[noreturn]] void throwWrongClass(const std::string& label, const Component& c);
void checkArgumentCount(const std::string& label, size_t given, size_t least, size_t most);
const json& argumentAt(const json& args, size_t i); // null past the end
std::string argumentLabel(size_t i, const std::string& label);

template <class T, class R, class... A, class F>
void Bindings::addTyped(const char* cls, const char* name, F fn) {
    addMethod(cls, name,
              [fn](Component& c, const json& args, const Context& ctx,
                   const std::string& label) -> std::optional<json> {
                  auto* t = dynamic_cast<T*>(&c);
                  if (!t) throwWrongClass(label, c);
                  constexpr size_t most = sizeof...(A), least = most - trailingOptionals<A...>();
                  checkArgumentCount(label, args.size(), least, most);
                  // Braced initialisation converts the arguments in order, all before the call.
                  auto converted = [&]<size_t... I>(std::index_sequence<I...>) {
                      return std::tuple<A...>{
                          fromJson<A>(argumentAt(args, I), ctx, argumentLabel(I, label))...};
                  }
                  (std::index_sequence_for<A...>{});
                  if constexpr (std::is_void_v<R>) {
                      std::apply([&](auto&... a) { fn(*t, a...); }, converted);
                      return std::nullopt;
                  } else {
                      auto r = std::apply([&](auto&... a) { return fn(*t, a...); }, converted);
                      return resultToJson(r, ctx);
                  }
              });
}

} // namespace lv::driver
