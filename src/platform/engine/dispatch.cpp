#include "platform/engine/dispatch.h"

#include "platform/engine/log.h"

namespace engine {

void LogDispatchFailure(const std::string& what, const std::exception_ptr& failure) noexcept {
    try {
        try {
            if (failure) std::rethrow_exception(failure);
            Log::Error(what + " failed");
        } catch (const std::exception& ex) {
            Log::Error(what + " failed: " + ex.what());
        } catch (...) {
            Log::Error(what + " failed");
        }
    } catch (...) {
        // Nothing is left to report with (out of memory): the call is dropped.
    }
}

}  // namespace engine
