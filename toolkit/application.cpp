#include "toolkit/application.h"

#include <QComboBox>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "toolkit/accessibility.h"
#include "toolkit/click_tracker.h"
#include "toolkit/command_line.h"
#include "toolkit/error_dialog.h"
#include "toolkit/error_text.h"
#include "toolkit/exception_relay.h"
#include "toolkit/hints.h"
#include "toolkit/setting_change_filter.h"

namespace toolkit {

namespace {

// A key event for a widget under the open modal dialog. Qt keeps the window
// system's keys from such a window, but a key that reaches the widget by
// another way passes that check: Qt's AT-SPI bridge, while a screen reader
// runs, holds every key until the accessibility registry has seen it and then
// sends its copy straight to the widget it was meant for, which is by then
// perhaps under the error dialog that opened meanwhile. The dialog's own
// widgets and their pop-ups (a parent chain that leads to the dialog) keep
// their keys.
bool isKeyUnderModalDialog(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !receiver->isWidgetType()) return false;
    for (QWidget* w = static_cast<QWidget*>(receiver); w; w = w->parentWidget())
        if (w == modal) return false;
    return true;
}

// Leaves the application's process with `code`, letting the run-time's normal
// exit run (atexit handlers, stream flushing).
[[noreturn]] void endProcess(int code) {
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(qtArgumentCount(argv), qtArguments()),
      debugLog_(debugLogPathFrom(argc, argv)),
      hints_(std::make_unique<Hints>()),
      clicks_(std::make_unique<ClickTracker>()) {
    // Only the main form decides when the program ends.
    setQuitOnLastWindowClosed(false);
    installAccessibleRoles();
    installEventFilter(hints_.get());
    installSettingChangeFilter(*this);
}

Application::~Application() {
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) delete it->data();
    clicks_.reset();
    hints_.reset();
}

Application* Application::instance() {
    return qobject_cast<Application*>(QCoreApplication::instance());
}

void Application::initialize(const QIcon& icon) {
    setWindowIcon(icon);
    initialized_ = true;
}

void Application::adoptForm(Form* form) {
    forms_.emplace_back(form);
    if (mainForm_) return;
    mainForm_ = form;
    connect(form, &Form::closed, this, &Application::terminate);
}

int Application::run() {
    try {
        if (terminated_) return 0;
        if (mainForm_) mainForm_->show();
        return exec();
    } catch (const std::exception& error) {
        debugLog_.write(error, "escaped the message loop");
    } catch (...) {
        debugLog_.write(UnknownException(), "escaped the message loop");
    }
    return abnormalExitCode;
}

void Application::terminate() {
    terminated_ = true;
    exit(0);
}

QString Application::hint() const { return hints_->text(); }

bool Application::notify(QObject* receiver, QEvent* event) {
    if (!CaptureExceptions) return dispatch(receiver, event);

    ExceptionRelay::Dispatch relay;
    try {
        const bool result = dispatch(receiver, event);
        relay.raiseHeld();
        return result;
    } catch (...) {
        handleCurrentException();
    }
    return true;
}

void Application::handleCurrentException() noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        HandleException(UnknownException{});
    }
}

bool Application::dispatch(QObject* receiver, QEvent* event) {
    // Modal: while the dialog is open the program's other windows take no input.
    if (isKeyUnderModalDialog(receiver, event)) return true;
    // The click rule is the one piece that must see a window's events around
    // their dispatch (click_tracker.h says why): the press before, the click
    // after the release has been handled.
    ClickTracker::Due click;
    // clicks_ is gone while the application object is being destroyed.
    if (receiver->isWindowType() && clicks_)
        click = clicks_->observe(static_cast<QWindow*>(receiver), event);
    const bool result = QApplication::notify(receiver, event);
    click.raise();
    return result;
}

void Application::HandleException(const std::exception& error) noexcept {
    if (handling_) {
        // The dialog is answered, but before its loop returns Qt goes on
        // delivering the window system's events that came in with the answer:
        // a click made just after OK, say, which the dialog no longer blocks.
        // The user made it after the report, and it gets a report of its own
        // once this one has ended; the ones after it would have met that
        // report's dialog, and go as input under a dialog goes.
        if (reportAnswered_) {
            if (!afterAnswer_) afterAnswer_ = std::current_exception();
            return;
        }
        debugLog_.write(error, "raised while another error was being reported");
        endProcess(abnormalExitCode);
    }
    handling_ = true;
    reportAnswered_ = false;
    try {
        report(error);
    } catch (const std::exception& failure) {
        // Out of memory, most likely, with a huge text: nothing more can be shown.
        debugLog_.write(failure, "raised while an error was being reported");
        endProcess(abnormalExitCode);
    } catch (...) {
        debugLog_.write(UnknownException(), "raised while an error was being reported");
        endProcess(abnormalExitCode);
    }
    handling_ = false;
    if (const std::exception_ptr next = std::exchange(afterAnswer_, nullptr)) {
        try {
            std::rethrow_exception(next);
        } catch (...) {
            handleCurrentException();
        }
    }
}

void Application::report(const std::exception& error) {
    debugLog_.write(error);
    cancelMouseMode();
    if (noMoreMessages_ || !initialized_ || terminated_) return;
    if (!askWhetherToGoOn(errorDialogText(prepareErrorMessage(error.what())))) {
        noMoreMessages_ = true;
        endProcess(0);
    }
}

bool Application::askWhetherToGoOn(const QString& dialogText) {
    QWidget* parent = activeWindow();
    if (!parent) parent = mainForm_;
    ErrorDialog dialog(title_, dialogText, parent);
    connect(&dialog, &QDialog::finished, this, [this] { reportAnswered_ = true; });
    return dialog.exec() == QDialog::Accepted;
}

int Application::reportStartupError(const std::exception& error) {
    HandleException(error);
    return abnormalExitCode;
}

void Application::cancelMouseMode() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    // Close open drop-down lists (a popup may open another; a few rounds suffice).
    for (int round = 0; round < 8; ++round) {
        QWidget* popup = activePopupWidget();
        if (!popup) break;
        QComboBox* combo = nullptr;
        for (QObject* o = popup; o && !combo; o = o->parent()) combo = qobject_cast<QComboBox*>(o);
        if (combo)
            combo->hidePopup();
        else
            popup->close();
    }
}

bool Application::event(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        ExceptionRelay::raise(this, &Application::regionalSettingsChanged);
    return QApplication::event(event);
}

}  // namespace toolkit
