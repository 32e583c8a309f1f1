#include "app/startup.h"

#include <QGuiApplication>
#include <QIcon>
#include <QStringList>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/floating_point.h"
#include "app/plugin_folder.h"
#include "app/window_fonts.h"
#include "app/windows_look.h"
#include "rates/number_text.h"
#include "toolkit/application.h"
#include "toolkit/error_text.h"
#include "toolkit/icon_file.h"
#include "ui/main_window.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace coatwise {

ENoDisplay::ENoDisplay(const std::string& detail)
    : std::runtime_error("No display to show the window on (" + detail +
                         "): start the program from a desktop session (DISPLAY or "
                         "WAYLAND_DISPLAY), or under xvfb-run") {}

void reopenClosedStandardStreams() {
#ifdef Q_OS_UNIX
    // A descriptor 0, 1 or 2 left closed by whoever started us would be handed
    // to the next file opened (the display connection, say), and a stray write
    // to standard error would land there.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
#endif
}

namespace {

// Qt ends the process (qFatal, then abort) when the platform cannot be opened:
// no display at DISPLAY, no compositor at WAYLAND_DISPLAY, an unknown
// QT_QPA_PLATFORM. While the application object is being made, that fatal
// message is an error escaping start-up: reported as such, ending with 217.
// Qt's warnings on the way are held and become the error's detail.
QtMessageHandler qtHandler = nullptr;
QStringList heldQtMessages;

void holdQtMessagesOfStartup(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    Q_UNUSED(context);
    heldQtMessages << message.simplified();
    if (type != QtFatalMsg) return;
    const ENoDisplay error(heldQtMessages.join(QLatin1Char(' ')).toStdString());
    std::fputs(unhandledExceptionText(error, __builtin_return_address(0)).c_str(), stderr);
    std::fflush(nullptr);
    std::_Exit(toolkit::abnormalExitCode);
}

// Puts Qt's own handler back and passes on what was held.
void releaseQtMessages() {
    qInstallMessageHandler(qtHandler);
    for (const QString& message : std::exchange(heldQtMessages, {}))
        qWarning("%s", qPrintable(message));
}

}  // namespace

std::string unhandledExceptionText(const std::exception& error, const void* address) {
    char where[16];
    std::snprintf(where, sizeof where, "%08X",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(address) & 0xFFFFFFFFu));
    std::string text = "An unhandled exception occurred at $" + std::string(where) + " :\n";
    text += toolkit::errorClassName(error) + " : " + error.what() + "\n";
    text += toolkit::stackTrace();
    return text;
}

int runProgram(int argc, char** argv) {
    reopenClosedStandardStreams();
    setFloatingPointEnvironment();
    readNumberFormat();
    loadPluginsFromOwnFolderOnly();
    chooseWindowsTextEngine();

    std::unique_ptr<toolkit::Application> application;
    try {
        qtHandler = qInstallMessageHandler(holdQtMessagesOfStartup);
        application = std::make_unique<toolkit::Application>(argc, argv);
        releaseQtMessages();
    } catch (const std::exception& error) {
        releaseQtMessages();
        std::fputs(unhandledExceptionText(error, __builtin_return_address(0)).c_str(), stderr);
        return toolkit::abnormalExitCode;
    } catch (...) {
        releaseQtMessages();
        const toolkit::UnknownException error;
        std::fputs(unhandledExceptionText(error, __builtin_return_address(0)).c_str(), stderr);
        return toolkit::abnormalExitCode;
    }

    try {
        application->setTitle(QStringLiteral("Coatwise"));
        // Lets the desktop (Wayland docks, task switchers) tie the window to the
        // installed desktop entry and its icon.
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.coatwise.Coatwise"));
        application->initialize(toolkit::iconFromFile(QStringLiteral(":/icons/coatwise.png")));
        chooseWindowsStyle();
        setUpWindowFonts();
        application->createForm<TForm1>();
    } catch (const std::exception& error) {
        return application->reportStartupError(error);
    } catch (...) {
        return application->reportStartupError(toolkit::UnknownException());
    }
    return application->run();
}

}  // namespace coatwise
