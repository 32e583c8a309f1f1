// A small program whose error reports end the process; the tests check its exit code.
// argv[1] says what happens when the error dialog opens.

#include <QIcon>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui_support.h"
#include "toolkit/application.h"
#include "toolkit/error_dialog.h"
#include "toolkit/error_text.h"

namespace {

// The class name matters as well as the message, since the debug log writes both.
struct EConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Q_OBJECT in a .cpp file needs the error_child.moc include at the end, or the program does not
// link.
class TMainForm : public toolkit::Form {
    Q_OBJECT
};

// Its error dialog cannot be built: out of memory, say.
class FailingReportApplication : public toolkit::Application {
public:
    using Application::Application;

protected:
    bool askWhetherToGoOn(const QString&) override { throw std::bad_alloc(); }
};

// The debug log's name may come as raw bytes through the environment.
std::vector<char*> withLogFromEnvironment(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    // Static, because args keeps a bare pointer into this string after the function has returned.
    static std::string option;
    if (const QByteArray hex = qgetenv("ERROR_CHILD_DEBUG_LOG_HEX"); !hex.isEmpty()) {
        option = "--debug-log=" + QByteArray::fromHex(hex).toStdString();
        args.push_back(option.data());
    }
    // Keeps the closing null that argv must have. main leaves it out of the count: two arguments
    // plus the option give size 4 and argc 3.
    args.push_back(nullptr);
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<char*> args = withLogFromEnvironment(argc, argv);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    const bool failing = argc > 1 && std::string(argv[1]) == "failing-report";
    std::unique_ptr<toolkit::Application> made =
        failing ? std::make_unique<FailingReportApplication>(argc, argv)
                : std::make_unique<toolkit::Application>(argc, argv);
    toolkit::Application& app = *made;
    app.setTitle("Coatwise");
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == "startup-uninitialised") return app.reportStartupError(EConvertError("Boom"));
    app.initialize(QIcon());
    app.createForm<TMainForm>();

    if (mode == "startup") {
        toolkit::test::whenErrorDialogOpens([](toolkit::ErrorDialog& d) { d.okButton()->click(); });
        return app.reportStartupError(EConvertError("Boom"));
    }
    if (mode == "close-main-form") {
        QTimer::singleShot(0, [&] { app.mainForm()->close(); });
        return app.run();
    }
    if (mode == "error-after-ok") {
        // What Qt delivers with the OK, before the dialog's loop returns, raises
        // an error of its own: it is reported in its turn, and OK goes on.
        toolkit::test::whenErrorDialogOpens([](toolkit::ErrorDialog& first) {
            toolkit::test::whenErrorDialogOpens([](toolkit::ErrorDialog& second) {
                const bool itsOwnReport = second.text().startsWith("\"2\" is an invalid float.");
                second.okButton()->click();
                QTimer::singleShot(
                    0, [itsOwnReport] { QCoreApplication::exit(itsOwnReport ? 3 : 4); });
            });
            first.okButton()->click();
            throw EConvertError("\"2\" is an invalid float");
        });
        QTimer::singleShot(0, [] { throw EConvertError("\"1\" is an invalid float"); });
        return app.run();
    }
    toolkit::test::whenErrorDialogOpens([&](toolkit::ErrorDialog& d) {
        if (mode == "cancel") d.cancelButton()->click();
        if (mode == "escape") QTest::keyClick(&d, Qt::Key_Escape);
        if (mode == "close") d.close();
        if (mode == "nested") throw std::runtime_error("second error");
        if (mode == "ok" || mode == "ok-forged") {
            d.okButton()->click();
            QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
        }
    });
    if (mode == "ok-forged")
        QTimer::singleShot(0,
                           [] { throw EConvertError("\"1\n2000-01-01T00:00:00.000 forged.\""); });
    else
        QTimer::singleShot(0, [] { throw EConvertError("Boom"); });
    return app.run();  // "ok" ends it with 3; the other modes end the process earlier
}

#include "error_child.moc"
