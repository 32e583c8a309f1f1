// A small program whose error reports end the process; the tests check its exit code.
// argv[1] says what happens when the error dialog opens.

#include <QIcon>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "gui_support.h"
#include "toolkit/application.h"
#include "toolkit/error_report.h"

namespace {

struct EConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TMainForm : public toolkit::Form {
    Q_OBJECT
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    toolkit::Application app(argc, argv);
    app.setTitle("Coatwise");
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == "startup-uninitialised") return app.reportStartupError(EConvertError("Boom"));
    app.initialize(QIcon());
    app.createForm<TMainForm>();

    if (mode == "startup") {
        gui_testing::whenErrorDialogOpens([](toolkit::ErrorDialog& d) { d.okButton()->click(); });
        return app.reportStartupError(EConvertError("Boom"));
    }
    if (mode == "close-main-form") {
        QTimer::singleShot(0, [&] { app.mainForm()->close(); });
        return app.run();
    }
    gui_testing::whenErrorDialogOpens([&](toolkit::ErrorDialog& d) {
        if (mode == "cancel") d.cancelButton()->click();
        if (mode == "escape") QTest::keyClick(&d, Qt::Key_Escape);
        if (mode == "close") d.close();
        if (mode == "nested") throw std::runtime_error("second error");
        if (mode == "ok") {
            d.okButton()->click();
            QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
        }
    });
    QTimer::singleShot(0, [] { throw EConvertError("Boom"); });
    return app.run();  // "ok" ends it with 3; the other modes end the process earlier
}

#include "error_child.moc"
