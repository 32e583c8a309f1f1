#pragma once

// Errors out of the handlers that Qt's code calls. Every handler of the program
// is connected to a signal of the toolkit (a click, a change, a hint, a show, a
// change of the regional settings), and the toolkit raises each of its signals
// through raise() below, wherever it raises it: inside a Qt signal, an event
// filter or an event() override, or in the application's own dispatch. The
// toolkit's sources are compiled without the `emit` keyword (QT_NO_EMIT), so a
// signal is not raised past it by mistake.
//
// Qt's GUI modules are built without exception support: an exception that
// unwinds through their frames skips their clean-up, and Qt's own state is
// then broken. raise() therefore runs the handlers and holds their error; the
// event dispatch in which it happened (Application::notify, which every event
// goes through) throws it once Qt's code has returned, and the application
// reports it there. Once an error is held, the event's further handlers do not
// run, as if the error had unwound them. Outside any dispatch (the program's
// start-up) the error is thrown on at once.
//
// GUI thread only; the state is the process's, as there is one event loop.

#include <exception>
#include <utility>

namespace toolkit {

class ExceptionRelay {
public:
    // Raises `signal` of `sender` with `arguments`: emit, through the relay.
    template <class Sender, class... Parameters, class... Arguments>
    static void raise(Sender* sender, void (Sender::*signal)(Parameters...),
                      Arguments&&... arguments) {
        guarded([&] { (sender->*signal)(std::forward<Arguments>(arguments)...); });
    }
    // Runs `handler` the same way: for handlers the toolkit calls other than
    // through a signal (the hint listeners).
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
