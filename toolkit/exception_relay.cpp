#include "toolkit/exception_relay.h"

#include <utility>

namespace toolkit {

bool ExceptionRelay::hold(std::exception_ptr error) {
    if (depth_ == 0) return false;
    // One error per event: the handler that raised a second one is already past.
    if (!held_) {
        held_ = std::move(error);
        heldAtDepth_ = depth_;
    }
    return true;
}

void ExceptionRelay::Dispatch::raiseHeld() {
    if (held_ && heldAtDepth_ == depth_) std::rethrow_exception(std::exchange(held_, nullptr));
}

}  // namespace toolkit
