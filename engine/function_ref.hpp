// A non-owning reference to a callable, for visitors called only while the call that takes them
// runs: one plain function per visitor, where std::function compiles copying, type queries and
// a type name for each.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace lv {

template <class Sig> class FunctionRef;
template <class R, class... A> class FunctionRef<R(A...)> {
  public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>>>
    FunctionRef(F&& f)
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* o, A... a) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
          }) {}
    R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }

  private:
    void* object_;
    R (*call_)(void*, A...);
};

} // namespace lv
