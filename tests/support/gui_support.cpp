/*
 * Feeds synthetic pointer events to real widgets and keeps an unanswered modal dialog from hanging
 * a test run. Button and move events share one sender, which maps a widget position to its
 * top-level window and stamps it from a clock common to all Mouse objects. runTests() builds the
 * application, then a watchdog on a timer, then runs the tests. setDialogPatience() reaches that
 * watchdog through a file-level pointer, so it has an effect only while the tests run.
 */
#include "gui_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include "toolkit/application.h"
#include "toolkit/combo_box.h"
#include "toolkit/error_dialog.h"

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace toolkit::test {

QPoint Mouse::fieldOf(const toolkit::ComboBox* combo) {
    return combo->lineEdit()->geometry().center();
}

QPoint Mouse::buttonOf(const toolkit::ComboBox* combo) {
    // Six pixels in from the right edge at half height: a combo 100 wide and 20 high gives (94,
    // 10).
    return {combo->width() - 6, combo->height() / 2};
}

void Mouse::move(QWidget* target, QPoint pos) {
    send(QEvent::MouseMove, target, pos, Qt::NoButton);
}

void Mouse::move(QWidget* target) { move(target, target->rect().center()); }

void Mouse::press(QWidget* target, QPoint pos, Qt::MouseButton button) {
    // Updated before sending because Qt reports the buttons as they are after the change: a press
    // includes its own button, a release leaves it out.
    held_ |= button;
    send(QEvent::MouseButtonPress, target, pos, button);
}

void Mouse::release(QWidget* target, QPoint pos, Qt::MouseButton button) {
    held_ &= ~button;
    send(QEvent::MouseButtonRelease, target, pos, button);
}

void Mouse::wheel(QWidget* target) {
    // A widget has a window handle only once its native window exists, so show the target first.
    QWindow* window = target->window()->windowHandle();
    const QPoint global = target->mapToGlobal(target->rect().center());
    // Angles are in eighths of a degree: 120 is 15 degrees, one notch of a usual wheel.
    QWheelEvent event(window->mapFromGlobal(global), global, {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &event);
}

void Mouse::send(QEvent::Type type, QWidget* target, QPoint pos, Qt::MouseButton button) {
    QWindow* window = target->window()->windowHandle();
    const QPoint global = target->mapToGlobal(pos);
    // Gives successive events distinct, rising timestamps; wait() adds a larger gap, for instance
    // to keep two presses from counting as a double click.
    clock_ += 1;
    qt_handleMouseEvent(window, window->mapFromGlobal(global), global, held_, button, type,
                        Qt::NoModifier, static_cast<int>(clock_));
}

namespace {

class DialogWatchdog : public QObject {
public:
    DialogWatchdog() {
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, &DialogWatchdog::check);
        timer_.start();
    }
    int patienceMs = kDefaultDialogPatienceMs;

private:
    void check() {
        QWidget* modal = QApplication::activeModalWidget();
        // seen_ is a QPointer and turns null when its dialog is destroyed, so a new dialog at the
        // same address still gets its full time.
        if (modal != seen_) {
            seen_ = modal;
            openFor_.start();
            return;
        }
        if (!modal || openFor_.elapsed() < patienceMs) return;
        auto* error = qobject_cast<toolkit::ErrorDialog*>(modal);
        ADD_FAILURE() << "an unexpected dialog was left open: \""
                      << modal->windowTitle().toStdString() << "\" "
                      << (error ? error->text().left(200).toStdString() : std::string());
        // Forgotten before closing: a dialog that stays open is timed afresh instead of being
        // reported again at the next tick.
        seen_ = nullptr;
        if (error)
            error->accept();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer timer_;
    QPointer<QWidget> seen_;
    QElapsedTimer openFor_;
};

DialogWatchdog* watchdog = nullptr;

}  // namespace

void setDialogPatience(int ms) {
    if (watchdog) watchdog->patienceMs = ms;
}

int runTests(int argc, char** argv, const QString& iconPath) {
    // Must precede the application object, which picks its platform plugin while being
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    toolkit::Application app(argc, argv);
    app.setTitle("Coatwise");
    app.initialize(iconPath.isEmpty() ? QIcon() : QIcon(iconPath));
    DialogWatchdog guard;
    watchdog = &guard;
    const int result = RUN_ALL_TESTS();
    watchdog = nullptr;
    return result;
}

void whenErrorDialogOpens(std::function<void(toolkit::ErrorDialog&)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<toolkit::ErrorDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before the answer runs, so an event loop inside the answer cannot call it twice.
        // Deletion is deferred because this code runs in the timer's own signal.
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

}  // namespace toolkit::test
