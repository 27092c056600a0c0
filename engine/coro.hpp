// The one place that knows where the toolchain keeps coroutines: the native compilers ship
// <coroutine>, the web toolchain only <experimental/coroutine>. Everything else uses lv::coro.
#pragma once

#if __has_include(<coroutine>) && !defined(LV_FORCE_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace lv::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace lv::coro
#else
#include <experimental/coroutine>
namespace lv::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace lv::coro
#endif
