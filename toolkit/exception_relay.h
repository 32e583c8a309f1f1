#pragma once

// Errors out of handlers that Qt itself calls. A signal Qt emits from inside its
// own code (a text change, a selection, a show) runs our handler with Qt's
// frames below it, and an exception must not unwind through them. guarded()
// runs such a handler and holds its error; the event dispatch whose Qt code ran
// the handler raises it once Qt is done, and the application reports it there.
// Once an error is held, the event's further handlers do not run, as if the
// error had unwound them.
//
// GUI thread only; the state is the process's, as there is one event loop.

#include <exception>

namespace toolkit {

class ExceptionRelay {
public:
    template <class F>
    static void guarded(F&& handler);

    static bool holding() { return static_cast<bool>(held_); }

    // One event dispatch, for as long as the object lives. Errors held while it
    // is the innermost dispatch are its own.
    class Dispatch {
    public:
        Dispatch() { ++depth_; }
        ~Dispatch() { --depth_; }
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;
        // Throws the error held for this dispatch, if there is one. Not in the
        // dispatches Qt starts after the error was held: they are nested inside
        // the one whose handler raised it.
        void raiseHeld();
    };

private:
    // False when no dispatch is under way to take the error: it is thrown on.
    static bool hold(std::exception_ptr error);

    static inline std::exception_ptr held_;
    static inline int depth_ = 0;
    static inline int heldAtDepth_ = 0;
};

template <class F>
void ExceptionRelay::guarded(F&& handler) {
    if (holding()) return;
    try {
        handler();
    } catch (...) {
        if (!hold(std::current_exception())) throw;
    }
}

}  // namespace toolkit
