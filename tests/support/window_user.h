// A person at the program's main window, through an X session: clicks at a
// person's pace, typing into a field, copying a field's text out, reading the
// error report. Shared by every test that runs the whole program (the build
// tree's, the Debian package's, the Windows one's under Wine), so that they
// all use the window the same way.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "x_session.h"

namespace coatwise::test {

struct Point {
    int x, y;
};

// Where the controls are, in the window's client area: a group box's client
// area starts 2 px in and 16 px down, and a selector's text field is its left
// part. The first row of metals holds zinc (left) and cadmium (right).
namespace at {
inline constexpr int firstRow = 48 + 16 + 32 + 12;
inline constexpr Point zincDensity{8 + 2 + 18 + 20, firstRow};
inline constexpr Point zincDensityButton{8 + 2 + 18 + 60 - 9, firstRow};  // its drop-down button
inline constexpr Point zincEfficiency{8 + 2 + 112 + 20, firstRow};
inline constexpr Point zincResult{8 + 2 + 211 + 40, firstRow};
inline constexpr Point cadmiumDensity{336 + 2 + 16 + 20, firstRow};
inline constexpr Point cadmiumResult{336 + 2 + 200 + 40, firstRow};
}  // namespace at

// Mixed into a test fixture, which points `x` at its session.
class WindowUser {
public:
    struct Report {
        WindowInfo dialog;
        std::string text;  // as Ctrl+C copies it, or "(no dialog)" / "(nothing copied)"
    };

    // The main window, titled "  Coatwise", given the focus. Fails the test and
    // throws when it does not appear; the program's standard error goes with it.
    WindowInfo mainWindow(const Process& program);
    // A click never close enough to the last to be a double click.
    void click(const WindowInfo& window, Point p);
    // Selects the field's text and types over it.
    void typeInto(const WindowInfo& window, Point field, std::string_view text);
    // The field's whole text, selected and copied.
    std::string textOf(const WindowInfo& window, Point field);
    // The error dialog, titled "Coatwise", given the focus; its text through Ctrl+C.
    Report errorReport();
    // The exit code; 1000 + the signal when one ended it, -1 when still running.
    int exitCode(Process& program);

protected:
    // Runs `copy` until it puts a text on the clipboard, or "(nothing copied)".
    std::string copied(const std::function<void()>& copy);

    explicit WindowUser(Milliseconds patience_for_program) : patience(patience_for_program) {}

    XSession* x = nullptr;
    Milliseconds patience;  // how long anything the program does may take
};

}  // namespace coatwise::test
