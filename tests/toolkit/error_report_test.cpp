#include "toolkit/error_report.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <stdexcept>

#include "support.h"

namespace rates_like {
struct EConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
template <class T>
struct Wrapped : std::exception {};
}  // namespace rates_like

namespace toolkit_test {
namespace {

struct MessageCase {
    const char* name;
    std::string raw;
    QString shown;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

const MessageCase kMessages[] = {
    {"FullStopAdded", "Floating point overflow", "Floating point overflow."},
    {"FullStopNotDoubled", "\"0,5\" is an invalid float.", "\"0,5\" is an invalid float."},
    {"EmptyStaysEmpty", "", ""},
    {"Utf8Kept", "\xD0\x9F\xD0\xBE\xD0\xBB\xD0\xB5", QStringLiteral("Поле.")},
    {"EightBitCodePageConverted", "caf\xE9", QStringLiteral("café.")},
};

class MessagePreparation : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessagePreparation, GivesTheDialogsFirstLine) {
    EXPECT_EQ(toolkit::prepareErrorMessage(GetParam().raw), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(ErrorReport, MessagePreparation, ::testing::ValuesIn(kMessages),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(ErrorReport, StackTraceHasFrames) {
#ifdef __GLIBC__
    const std::string trace = toolkit::stackTrace();
    EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 1);
#endif
}

TEST(ErrorReport, RegionalSettingsChangeIsPassedOn) {
    int changes = 0;
    QObject listener;
    QObject::connect(&app(), &toolkit::Application::regionalSettingsChanged, &listener,
                     [&] { ++changes; });
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&app(), &change);
    EXPECT_EQ(changes, 1);
}

TEST(ErrorReport, DialogTextHasTheFixedFormat) {
    EXPECT_EQ(toolkit::errorDialogText("Bad."),
              "Bad.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
              "Press Cancel to kill the program.");
}

TEST(ErrorReport, ClassNamesComeWithoutNamespaces) {
    EXPECT_EQ(toolkit::errorClassName(rates_like::EConvertError("x")), "EConvertError");
    EXPECT_EQ(toolkit::errorClassName(std::runtime_error("x")), "runtime_error");
    EXPECT_EQ(toolkit::errorClassName(rates_like::Wrapped<std::string>()),
              "Wrapped<std::__cxx11::basic_string<char, std::char_traits<char>, "
              "std::allocator<char> > >");
}

TEST(ErrorReport, CtrlCCopiesTheDialogText) {
    toolkit::ErrorDialog dialog("Coatwise", "Bad.\r\n\r\nPress OK", nullptr);
    QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Bad.\r\n\r\nPress OK");
}

using ErrorDialogTest = FormTest;

TEST_F(ErrorDialogTest, AsksOverTheActiveWindowAndOkGoesOn) {
    QString title, text, shownText, okText, cancelText;
    bool okDefault = false, okLeftOfCancel = false, modal = false;
    QWidget* parent = nullptr;
    whenErrorDialogOpens([&](toolkit::ErrorDialog& dialog) {
        title = dialog.windowTitle();
        text = dialog.text();
        shownText = dialog.findChild<QLabel*>("ErrorText")->text();
        okText = dialog.okButton()->text();
        cancelText = dialog.cancelButton()->text();
        okDefault = dialog.okButton()->isDefault();
        okLeftOfCancel = dialog.okButton()->x() < dialog.cancelButton()->x();
        modal = dialog.windowModality() == Qt::ApplicationModal;
        parent = dialog.parentWidget();
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    app().HandleException(std::runtime_error("Floating point overflow"));
    EXPECT_EQ(title, "Coatwise");
    EXPECT_EQ(text, toolkit::errorDialogText("Floating point overflow."));
    EXPECT_EQ(shownText,
              "Floating point overflow.\n\nPress OK to ignore and risk data corruption.\n"
              "Press Cancel to kill the program.");
    EXPECT_EQ(okText, "&OK");
    EXPECT_EQ(cancelText, "Cancel");
    EXPECT_TRUE(okDefault);
    EXPECT_TRUE(okLeftOfCancel);
    EXPECT_TRUE(modal);
    EXPECT_EQ(parent, form.get());
}

TEST_F(ErrorDialogTest, ErrorInAClickHandlerIsReportedAndTheNextClickWorks) {
    int reports = 0;
    bool listOpenAtReport = true;
    form->onComboBox2Click = [&] { throw std::runtime_error("\"x\" is an invalid float"); };
    auto answer = [&](toolkit::ErrorDialog& dialog) {
        ++reports;
        listOpenAtReport = QApplication::activePopupWidget() != nullptr;
        dialog.okButton()->click();
    };
    whenErrorDialogOpens(answer);
    mouse.click(form->ComboBox2, Mouse::buttonOf(form->ComboBox2));
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(listOpenAtReport);  // the drop-down was closed before the dialog
    whenErrorDialogOpens(answer);
    mouse.wait(1000);
    mouse.click(form->ComboBox2, Mouse::fieldOf(form->ComboBox2));
    EXPECT_EQ(reports, 2);  // OK does not silence later reports
    EXPECT_EQ(form->events.filter("ComboBox2Click").size(), 2);
}

TEST_F(ErrorDialogTest, ErrorInAChangeHandlerNeverReachesQt) {
    int reports = 0;
    int selects = 0;
    QObject::connect(form->ComboBox2, &toolkit::ComboBox::change, form.get(),
                     [] { throw std::runtime_error("from change"); });
    QObject::connect(form->ComboBox2, &toolkit::ComboBox::select, form.get(), [&] { ++selects; });
    whenErrorDialogOpens([&](toolkit::ErrorDialog& dialog) {
        ++reports;
        dialog.okButton()->click();
    });
    form->ComboBox2->setFocus();
    QTest::keyClick(form->ComboBox2, Qt::Key_Down);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(selects, 0);  // the rest of the event's handlers are skipped
    EXPECT_EQ(form->ComboBox2->currentText(), "75");
}

// The cases that end the process run in a child.
struct ChildCase {
    const char* name;
    QStringList args;
    int exitCode;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ChildCase& c, std::ostream* out) { *out << c.name; }

const ChildCase kChildCases[] = {
    {"CancelEndsWithZero", {"cancel"}, 0},
    {"EscapeEndsWithZero", {"escape"}, 0},
    {"TitleBarCloseEndsWithZero", {"close"}, 0},
    {"SecondErrorDuringAReportEndsWith217", {"nested"}, 217},
    {"OkGoesOnWithTheLoop", {"ok"}, 3},
    {"StartupErrorAfterOkEndsWith217", {"startup"}, 217},
    {"StartupErrorBeforeInitialisationShowsNothing", {"startup-uninitialised"}, 217},
    {"ClosingTheMainFormEndsTheLoop", {"close-main-form"}, 0},
};

class ChildProcess : public ::testing::TestWithParam<ChildCase> {};

int runChild(const QStringList& args) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral(TOOLKIT_ERROR_CHILD), args);
    if (!child.waitForFinished(60'000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
}

TEST_P(ChildProcess, EndsWithItsExitCode) {
    EXPECT_EQ(runChild(GetParam().args), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(ErrorReport, ChildProcess, ::testing::ValuesIn(kChildCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(DebugLog, RecordsClassMessageAndStackOnlyWhenAskedFor) {
    QTemporaryDir dir;
    const QString log = dir.filePath("debug.log");
    ASSERT_EQ(runChild({"ok", "--debug-log=" + log}), 3);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(content.contains("EConvertError: Boom.")) << content.toStdString();
    EXPECT_GT(content.count('\n'), 2);  // the stack lines

    ASSERT_EQ(runChild({"ok", "--debug-log"}), 3);  // not the option: nothing written
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"debug.log"}));
}

}  // namespace
}  // namespace toolkit_test
