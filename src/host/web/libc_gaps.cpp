// What emscripten's C library declares but does not have. A WebAssembly
// program gets no signals, so an alternate signal stack is simply refused,
// which callers already handle.
#include <errno.h>
#include <signal.h>

extern "C" int sigaltstack(const stack_t*, stack_t*) {
    errno = ENOSYS;
    return -1;
}
