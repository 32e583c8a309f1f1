#pragma once
// Helpers for tests that drive real widgets in-process: the pointer as the
// window system delivers it, and answering the error dialog from inside its
// own modal loop.

#include <QEvent>
#include <QPoint>
#include <QString>
#include <functional>
#include <ostream>
#include <stdexcept>

#include "toolkit/form.h"

class QWidget;

namespace toolkit {
class ComboBox;
class ErrorDialog;
}  // namespace toolkit

// The component of `form`'s layout called `name`, for tests that know the
// layout only by its names (the form's own code uses its Ui:: object's typed
// members); throws std::logic_error if there is none.
namespace toolkit::test {
template <class W = QWidget>
W* component(const toolkit::Form& form, const QString& name) {
    W* found = form.findChild<W*>(name);
    if (!found)
        throw std::logic_error(
            QStringLiteral("%1 has no component %2").arg(form.className(), name).toStdString());
    return found;
}
}  // namespace toolkit::test

// Readable failure messages for Qt strings (found by argument-dependent lookup).
void PrintTo(const QString& text, std::ostream* out);

namespace toolkit::test {

// Sends the pointer's events through the QWindow, as the platform does, with a
// clock of its own for the timestamps so that repeated presses can be timed
// without waiting.
class Mouse {
public:
    static QPoint fieldOf(const toolkit::ComboBox* combo);
    static QPoint buttonOf(const toolkit::ComboBox* combo);

    void move(QWidget* target, QPoint pos);
    void move(QWidget* target);  // to its centre
    void press(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
    void release(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
    void click(QWidget* target, QPoint pos) {
        press(target, pos);
        release(target, pos);
    }
    void wheel(QWidget* target);
    void wait(int ms) { clock_ += static_cast<unsigned long>(ms); }

private:
    void send(QEvent::Type type, QWidget* target, QPoint pos, Qt::MouseButton button);

    static inline unsigned long clock_ = 1'000'000;
    Qt::MouseButtons held_;
};

// The main() of an in-process GUI test program: the offscreen platform unless
// another is set, an application object set up as the program sets up its own
// (the icon is loaded once the application exists), then every test.
int runTests(int argc, char** argv, const QString& iconPath);

// How long a modal dialog may stay open before the watchdog that runTests()
// installs fails the running test and closes the dialog (an error dialog is
// answered OK, any other rejected or closed). Tests answer the dialogs they
// expect at once; one nobody answers would otherwise wait for a click forever.
inline constexpr int kDefaultDialogPatienceMs = 5000;
void setDialogPatience(int ms);

// Answers the next error dialog with `answer` once it is open (a zero-interval
// timer checks from inside the dialog's own loop; nothing waits).
void whenErrorDialogOpens(std::function<void(toolkit::ErrorDialog&)> answer);

}  // namespace toolkit::test
