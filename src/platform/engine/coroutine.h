#pragma once
// The coroutine library types the routines need, from <coroutine> where the
// standard library has it, otherwise from the Coroutines TS header that older
// libc++ releases ship in its place (clang lowers either).
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
