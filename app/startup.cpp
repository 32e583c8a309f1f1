#include "app/startup.h"

#include <QGuiApplication>
#include <QIcon>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/floating_point.h"
#include "rates/number_text.h"
#include "toolkit/application.h"
#include "toolkit/error_report.h"
#include "ui/main_window.h"

namespace coatwise {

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
    setFloatingPointEnvironment();
    readNumberFormat();

    std::unique_ptr<toolkit::Application> application;
    try {
        application = std::make_unique<toolkit::Application>(argc, argv);
    } catch (const std::exception& error) {
        std::fputs(unhandledExceptionText(error, __builtin_return_address(0)).c_str(), stderr);
        return abnormalExitCode;
    } catch (...) {
        const toolkit::UnknownException error;
        std::fputs(unhandledExceptionText(error, __builtin_return_address(0)).c_str(), stderr);
        return abnormalExitCode;
    }

    try {
        application->setTitle(QStringLiteral("Coatwise"));
        // Lets the desktop (Wayland docks, task switchers) tie the window to the
        // installed desktop entry and its icon.
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.coatwise.Coatwise"));
        application->RequireDerivedFormResource = true;
        // Connected before the window exists, so the separators are read again
        // before the window rewrites its numbers.
        QObject::connect(application.get(), &toolkit::Application::regionalSettingsChanged,
                         application.get(), [] { readNumberFormat(); });
        application->initialize(QIcon(QStringLiteral(":/icons/coatwise.png")));
        application->createForm<TForm1>();
    } catch (const std::exception& error) {
        return application->reportStartupError(error);
    } catch (...) {
        return application->reportStartupError(toolkit::UnknownException());
    }
    return application->run();
}

}  // namespace coatwise
