#include "toolkit/application.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "toolkit/accessibility.h"
#include "toolkit/click_tracker.h"
#include "toolkit/combo_box.h"
#include "toolkit/error_dialog.h"
#include "toolkit/error_text.h"
#include "toolkit/exception_relay.h"
#include "toolkit/hints.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace toolkit {

namespace {

constexpr char kDebugLogOption[] = "--debug-log=";

QByteArray debugLogFrom(int argc, char** argv) {
    QByteArray path;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith(kDebugLogOption)) path = arg.mid(sizeof kDebugLogOption - 1);
    }
    return path;
}

// What Qt sees of the command line: the program's name alone. Qt keeps
// references to both for the application's lifetime.
int qtArgc = 1;
char* qtArgv[2] = {nullptr, nullptr};

int& programNameOnly(char** argv) {
    static char fallback[] = "coatwise";
    qtArgv[0] = argv && argv[0] ? argv[0] : fallback;
    qtArgc = 1;
    return qtArgc;
}

// Appends `record` to the file at `path` if it is a regular file or can be
// created as one. Never blocks: a FIFO without a reader, a device or a
// directory is passed over.
void appendToRegularFile(const QByteArray& path, const QByteArray& record) {
#ifdef Q_OS_UNIX
    const int fd = ::open(path.constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const char* data = record.constData();
        qsizetype left = record.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break;
            data += written;
            left -= written;
        }
    }
    ::close(fd);
#else
    QFile file(QString::fromLocal8Bit(path));
    if (file.exists() && !QFileInfo(file).isFile()) return;
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(record);
#endif
}

#ifdef Q_OS_WIN
// Windows tells every top-level window of a change of the user's settings
// (the regional ones among them) by WM_SETTINGCHANGE, which Qt's platform
// plugin does not pass on as a locale change. It becomes one here, posted,
// so that the separators are read again after the message has been handled
// and through the same event as everywhere else. The message is left to Qt.
class SettingChangeFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType == "windows_generic_MSG" &&
            static_cast<const MSG*>(message)->message == WM_SETTINGCHANGE) {
            QCoreApplication::postEvent(QCoreApplication::instance(),
                                        new QEvent(QEvent::LocaleChange));
        }
        return false;
    }
};
#endif

// Leaves the application's process with `code`, letting the run-time's normal
// exit run (atexit handlers, stream flushing).
[[noreturn]] void endProcess(int code) {
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(programNameOnly(argv), qtArgv),
      debugLogPath_(debugLogFrom(argc, argv)),
      hints_(std::make_unique<Hints>()),
      clicks_(std::make_unique<ClickTracker>()) {
    // Only the main form decides when the program ends.
    setQuitOnLastWindowClosed(false);
    installAccessibleRoles();
#ifdef Q_OS_WIN
    static SettingChangeFilter settingChanges;
    installNativeEventFilter(&settingChanges);
#endif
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
        writeDebugLog(error, "escaped the message loop");
    } catch (...) {
        writeDebugLog(UnknownException(), "escaped the message loop");
    }
    return abnormalExitCode;
}

void Application::terminate() {
    terminated_ = true;
    exit(0);
}

QString Application::hint() const { return hints_->text(); }

bool Application::notify(QObject* receiver, QEvent* event) {
    // Our own pop-ups and status line stand in for Qt's tooltips and status tips.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::StatusTip) return true;
    if (!CaptureExceptions) return dispatch(receiver, event);

    ExceptionRelay::Dispatch relay;
    try {
        const bool result = dispatch(receiver, event);
        relay.raiseHeld();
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
    if (clicked && !ExceptionRelay::holding()) emit clicked->click();
    return result;
}

void Application::HandleException(const std::exception& error) noexcept {
    if (handling_) {
        writeDebugLog(error, "raised while another error was being reported");
        endProcess(abnormalExitCode);
    }
    handling_ = true;
    try {
        report(error);
    } catch (const std::exception& failure) {
        // Out of memory, most likely, with a huge text: nothing more can be shown.
        writeDebugLog(failure, "raised while an error was being reported");
        endProcess(abnormalExitCode);
    } catch (...) {
        writeDebugLog(UnknownException(), "raised while an error was being reported");
        endProcess(abnormalExitCode);
    }
    handling_ = false;
}

void Application::report(const std::exception& error) {
    writeDebugLog(error);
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

void Application::writeDebugLog(const std::exception& error, const char* context) noexcept {
    if (debugLogPath_.isEmpty()) return;
    try {
        // One line per error, then its stack indented: escapedForLog keeps
        // whatever the user typed on that one line.
        QString head = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' +
                       escapedForLog(QString::fromStdString(errorClassName(error))) +
                       QStringLiteral(": ") + escapedForLog(prepareErrorMessage(error.what()));
        if (context) head += QStringLiteral(" (%1)").arg(QLatin1String(context));
        const std::string stack = stackTrace();
        QByteArray record = head.toUtf8() + '\n';
        record += stack.empty() ? QByteArray("  (no stack trace on this platform)\n")
                                : QByteArray::fromStdString(stack);
        appendToRegularFile(debugLogPath_, record);
    } catch (...) {
        // Best effort: the log must never be the reason a report fails.
    }
}

bool Application::event(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) emit regionalSettingsChanged();
    return QApplication::event(event);
}

}  // namespace toolkit
