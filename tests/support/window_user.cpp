#include "window_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace coatwise::test {

WindowInfo WindowUser::mainWindow(const Process& program) {
    auto window = x->wait_for_window("  Coatwise", patience);
    EXPECT_TRUE(window) << program.err();
    if (!window) throw std::runtime_error("no main window");
    x->focus(window->id);
    return *window;
}

void WindowUser::click(const WindowInfo& window, Point p) {
    // The double-click time is 400 ms under X and 500 ms on Windows (Wine's
    // too): a second press on a selector within it is no click of its own.
    std::this_thread::sleep_for(600ms);
    x->click(window.id, p.x, p.y);
}

void WindowUser::typeInto(const WindowInfo& window, Point field, std::string_view text) {
    click(window, field);
    x->key('a', {keysym::Control_L});
    x->type(text);
}

std::string WindowUser::textOf(const WindowInfo& window, Point field) {
    click(window, field);
    return copied([&] {
        x->key('a', {keysym::Control_L});
        x->key('c', {keysym::Control_L});
    });
}

WindowUser::Report WindowUser::errorReport() {
    auto dialog = x->wait_for_window("Coatwise", patience);
    if (!dialog) return {{}, "(no dialog)"};
    x->focus(dialog->id);
    return {*dialog, copied([&] { x->key('c', {keysym::Control_L}); })};
}

std::string WindowUser::copied(const std::function<void()>& copy) {
    // Wine copies the X clipboard into its own whenever another client takes
    // it, as we do to see the copy arrive, and a program's copy that meets that
    // moment is lost: Windows lends its clipboard to one user at a time. A
    // person copies again after a moment; so do we, until our patience is out.
    constexpr Milliseconds attempt = 3s;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<Milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= Milliseconds(0)) return "(nothing copied)";
        if (auto text = x->copied_text(copy, std::min(attempt, left))) return *text;
    }
}

int WindowUser::exitCode(Process& program) {
    const auto status = program.wait(patience);
    return status ? status->result() : -1;
}

}  // namespace coatwise::test
