#include "toolkit/application.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "toolkit/click_tracker.h"
#include "toolkit/combo_box.h"
#include "toolkit/error_report.h"
#include "toolkit/hints.h"

namespace toolkit {

namespace {

constexpr char kDebugLogOption[] = "--debug-log=";

QString debugLogFrom(int argc, char** argv) {
    QString path;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String(kDebugLogOption)))
            path = arg.mid(static_cast<qsizetype>(sizeof kDebugLogOption - 1));
    }
    return path;
}

// Without a display Qt aborts the process from inside its constructor. Said in
// our own words, as an error, it ends like any other start-up failure.
int& requireDisplay(int& argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) platformChosen |= qstrcmp(argv[i], "-platform") == 0;
    if (!platformChosen && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        throw ENoDisplay();
    }
#else
    Q_UNUSED(argv);
#endif
    return argc;
}

// Leaves the application's process with `code`, letting the run-time's normal
// exit run (atexit handlers, stream flushing).
[[noreturn]] void endProcess(int code) {
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(requireDisplay(argc, argv), argv),
      debugLogPath_(debugLogFrom(argc, argv)),
      hints_(std::make_unique<Hints>()),
      clicks_(std::make_unique<ClickTracker>()) {
    // Only the main form decides when the program ends.
    setQuitOnLastWindowClosed(false);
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
    if (!mainForm_) mainForm_ = form;
}

int Application::run() {
    if (terminated_) return 0;
    if (mainForm_) mainForm_->show();
    return exec();
}

void Application::terminate() {
    terminated_ = true;
    exit(0);
}

QString Application::hint() const { return hints_->text(); }

int Application::addHintListener(std::function<void()> listener) {
    return hints_->addListener(std::move(listener));
}

void Application::removeHintListener(int id) { hints_->removeListener(id); }

bool Application::notify(QObject* receiver, QEvent* event) {
    // Our own pop-ups and status line stand in for Qt's tooltips and status tips.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::StatusTip) return true;
    if (!CaptureExceptions) return dispatch(receiver, event);

    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    } depth(dispatchDepth_);
    try {
        const bool result = dispatch(receiver, event);
        // Not in dispatches that Qt started after the error was held: they are
        // nested inside the one whose handler raised it.
        if (held_ && heldAtDepth_ == dispatchDepth_)
            std::rethrow_exception(std::exchange(held_, nullptr));
        return result;
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        HandleException(UnknownException{});
    }
    return true;
}

bool Application::dispatch(QObject* receiver, QEvent* event) {
    QPointer<ComboBox> clicked;
    // hints_ and clicks_ are gone while the application object is being destroyed.
    if (receiver->isWindowType() && hints_ && clicks_) {
        auto* window = static_cast<QWindow*>(receiver);
        hints_->observe(window, event);
        clicked = clicks_->observe(window, event);
    }
    const bool result = QApplication::notify(receiver, event);
    // After the selector has handled the release (and, for its button, opened the list).
    if (clicked && !held_) emit clicked->click();
    return result;
}

bool Application::holdException(std::exception_ptr error) {
    if (!CaptureExceptions || dispatchDepth_ == 0) return false;
    // One error per event: the handler that raised a second one is already past.
    if (!held_) {
        held_ = std::move(error);
        heldAtDepth_ = dispatchDepth_;
    }
    return true;
}

void Application::HandleException(const std::exception& error) {
    if (handling_) endProcess(kAbnormalExitCode);
    handling_ = true;
    writeDebugLog(error);
    cancelMouseMode();
    if (!noMoreMessages_ && initialized_ && !terminated_) {
        const QString text = errorDialogText(prepareErrorMessage(error.what()));
        QWidget* parent = activeWindow();
        if (!parent) parent = mainForm_;
        ErrorDialog dialog(title_, text, parent);
        if (dialog.exec() != QDialog::Accepted) {
            noMoreMessages_ = true;
            endProcess(0);
        }
    }
    handling_ = false;
}

int Application::reportStartupError(const std::exception& error) {
    HandleException(error);
    return kAbnormalExitCode;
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

void Application::writeDebugLog(const std::exception& error) {
    if (debugLogPath_.isEmpty()) return;
    QFile file(debugLogPath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    QTextStream out(&file);
    const std::string stack = stackTrace();
    out << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << ' '
        << QString::fromStdString(errorClassName(error)) << ": "
        << prepareErrorMessage(error.what()) << '\n'
        << (stack.empty() ? QStringLiteral("  (no stack trace on this platform)\n")
                          : QString::fromLocal8Bit(stack));
}

bool Application::event(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) emit regionalSettingsChanged();
    return QApplication::event(event);
}

}  // namespace toolkit
