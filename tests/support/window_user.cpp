#include "window_user.h"

#include <gtest/gtest.h>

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
    std::this_thread::sleep_for(450ms);
    x->click(window.id, p.x, p.y);
}

void WindowUser::typeInto(const WindowInfo& window, Point field, std::string_view text) {
    click(window, field);
    x->key('a', {keysym::Control_L});
    x->type(text);
}

std::string WindowUser::textOf(const WindowInfo& window, Point field) {
    click(window, field);
    const auto text = x->copied_text(
        [&] {
            x->key('a', {keysym::Control_L});
            x->key('c', {keysym::Control_L});
        },
        patience);
    return text.value_or("(nothing copied)");
}

WindowUser::Report WindowUser::errorReport() {
    auto dialog = x->wait_for_window("Coatwise", patience);
    if (!dialog) return {{}, "(no dialog)"};
    x->focus(dialog->id);
    const auto text = x->copied_text([&] { x->key('c', {keysym::Control_L}); }, patience);
    return {*dialog, text.value_or("(nothing copied)")};
}

int WindowUser::exitCode(Process& program) {
    const auto status = program.wait(patience);
    if (!status) return -1;
    return status->exited() ? status->code : 1000 + status->signal;
}

}  // namespace coatwise::test
