#include <gtest/gtest-spi.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "support.h"
#include "toolkit/error_dialog.h"
#include "toolkit/error_text.h"

namespace rates_like {
// Lives in a namespace of its own so that the class name test has a qualifier to strip.
struct EConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Its type argument brings namespaces inside the angle brackets, which the class name must keep.
template <class T>
struct Wrapped : std::exception {};
}  // namespace rates_like

namespace toolkit::test {
namespace {

struct MessageCase {
    const char* name;
    // Holds bytes, not text: the message arrives in whatever encoding the exception used, and
    // choosing one is part of what is tested.
    std::string raw;
    QString shown;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// A message that already ends with a full stop gets no second one, and an empty message does not
// turn into a lone full stop. The lone byte E9 in "caf\xE9" is not valid UTF-8, so that message
// has to be read in a single-byte code page, while the valid UTF-8 before it must not be.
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
    // More than one line break means at least two frames, so a trace holding just a single line
    // fails.
    EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 1);
#endif
}

TEST(ErrorReport, RegionalSettingsChangeIsPassedOn) {
    int changes = 0;
    // Gives the connection an owner: it ends with this object, which is destroyed before the
    // counter that the lambda refers to.
    QObject listener;
    QObject::connect(&app(), &toolkit::Application::regionalSettingsChanged, &listener,
                     [&] { ++changes; });
    QEvent change(QEvent::LocaleChange);
    // sendEvent delivers before it returns, so the count can be checked at once, and it leaves the
    // event on the stack with its owner.
    QCoreApplication::sendEvent(&app(), &change);
    EXPECT_EQ(changes, 1);
}

TEST(ErrorReport, DialogTextHasTheFixedFormat) {
    // The line ends are CR LF here; the label in the dialog shows the same text with plain LF.
    EXPECT_EQ(toolkit::errorDialogText("Bad."),
              "Bad.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
              "Press Cancel to kill the program.");
}

TEST(ErrorReport, ClassNamesComeWithoutNamespaces) {
    EXPECT_EQ(toolkit::errorClassName(rates_like::EConvertError("x")), "EConvertError");
    EXPECT_EQ(toolkit::errorClassName(std::runtime_error("x")), "runtime_error");
    // Only the qualifier in front of the class goes; those within the template arguments stay. The
    // expected text is the spelling of std::string in libstdc++, so another standard library would
    // need another one.
    EXPECT_EQ(toolkit::errorClassName(rates_like::Wrapped<std::string>()),
              "Wrapped<std::__cxx11::basic_string<char, std::char_traits<char>, "
              "std::allocator<char> > >");
}

TEST(ErrorReport, CtrlCCopiesTheDialogText) {
    toolkit::ErrorDialog dialog("Coatwise", "Bad.\r\n\r\nPress OK", nullptr);
    QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
    // The copied text keeps its CR LF line ends, so it equals what the dialog was given and not
    // what its label shows.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Bad.\r\n\r\nPress OK");
}

// A report a day for a week costs no more memory than the first: every
// dialog draws its icon from the same cached pixmap, where Qt 6.8 would keep
// one more copy for each new icon the style hands out.
TEST(ErrorReport, EveryDialogShowsTheSameIconPixmap) {
    const auto iconKey = [] {
        toolkit::ErrorDialog dialog("Coatwise", "Bad.", nullptr);
        const QLabel* icon = dialog.findChild<QLabel*>("ErrorIcon");
        return icon ? icon->pixmap().cacheKey() : 0;
    };
    const qint64 first = iconKey();
    ASSERT_NE(first, 0);
    EXPECT_EQ(iconKey(), first);
    EXPECT_EQ(iconKey(), first);
}

struct LongTextCase {
    const char* name;
    QString message;
};
// gtest finds this function through the namespace of its argument, so it must stay in the one that
// holds LongTextCase.
void PrintTo(const LongTextCase& c, std::ostream* out) { *out << c.name; }

// The cases strain the layout in different ways: a million digits offer no space to break at,
// while 2000 short words make 10,000 characters that can wrap almost anywhere and could grow too
// tall instead of too wide.
const LongTextCase kLongTexts[] = {
    {"ShortMessage", "\"x\" is an invalid float."},
    {"ThreeHundredCharacters", '"' + QString(300, u'7') + "\" is an invalid float."},
    {"OneMegabyteWithoutSpaces", '"' + QString(1'000'000, u'7') + "\" is an invalid float."},
    {"ManyShortWords", QString("word ").repeated(2000)},
};

class LongText : public ::testing::TestWithParam<LongTextCase> {};

// Whatever the message, the dialog stands within the screen with both buttons
// on it; the text it carries (and copies) is still the whole message.
TEST_P(LongText, DialogFitsTheScreenAndKeepsTheWholeText) {
    const QString text = toolkit::errorDialogText(GetParam().message);
    toolkit::ErrorDialog dialog("Coatwise", text, nullptr);
    dialog.show();
    // The window's place and frame are settled only once it is on the screen, so the geometry
    // checks have to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // availableGeometry leaves out panels and task bars, and frameGeometry includes the title bar,
    // so the whole window must fit in the usable area.
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
        << dialog.frameGeometry().width() << " x " << dialog.frameGeometry().height();
    // A dialog that fits could still push its buttons past its own edge. mapTo turns each button's
    // corner into dialog coordinates, so the check holds however deeply the layout nests them.
    for (QPushButton* button : {dialog.okButton(), dialog.cancelButton()}) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(
            dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint()), button->size())));
    }
    EXPECT_EQ(dialog.text(), text);
    const QString shown = dialog.findChild<QLabel*>("ErrorText")->text();
    // The text has four lines: the message, a blank one and the two instructions. Each may take up
    // to kLongestShownLine characters, with 200 to spare, so a megabyte message must have been cut
    // for display.
    EXPECT_LE(shown.size(), 4 * toolkit::kLongestShownLine + 200);
    EXPECT_TRUE(shown.endsWith("Press Cancel to kill the program."));
}

INSTANTIATE_TEST_SUITE_P(ErrorReport, LongText, ::testing::ValuesIn(kLongTexts),
                         [](const auto& c) { return std::string(c.param.name); });

// The usual report is four short lines; none of them is broken.
TEST(ErrorReport, LinesThatFitAreNotWrapped) {
    toolkit::ErrorDialog dialog("Coatwise",
                                toolkit::errorDialogText("\"abc\" is an invalid float."), nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QLabel* label = dialog.findChild<QLabel*>("ErrorText");
    // Four lines need about four line spacings; a single wrapped line would make five and fail.
    EXPECT_LT(label->contentsRect().height(), 5 * label->fontMetrics().lineSpacing());
}

TEST(ErrorReport, LongLinesKeepTheirBeginningAndEnd) {
    // The line is 524 characters long: a quote, 500 sevens and a 23-character ending. The x marks
    // where that ending starts, so the check below can see that it survived the cut.
    const QString line = '"' + QString(500, u'7') + "x\" is an invalid float.";
    const QString shown = toolkit::shortenedLines(line + "\n\nPress OK");
    EXPECT_TRUE(shown.startsWith("\"777"));
    EXPECT_TRUE(shown.endsWith("7x\" is an invalid float.\n\nPress OK"));
    EXPECT_EQ(shown.count(QChar(0x2026)), 1);
    // The shortened line, with its one ellipsis (U+2026), is exactly as long as the limit, not a
    // little below or above it.
    EXPECT_EQ(shown.indexOf(u'\n'), toolkit::kLongestShownLine);
    EXPECT_EQ(toolkit::shortenedLines("short\nlines"), "short\nlines");
    // A character outside the BMP is never cut in half.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(300);
    // The 300 emoji are 600 UTF-16 units, two for each. With the ellipsis taken out only
    // surrogates may remain, and an odd number of them would mean a pair was split.
    const QString kept = toolkit::shortenedLines(emoji).remove(QChar(0x2026));
    for (const QChar c : kept) ASSERT_TRUE(c.isSurrogate());
    EXPECT_EQ(kept.size() % 2, 0);
}

TEST(ErrorReport, LogLinesCannotBeBrokenByWhatTheUserTyped) {
    // Line breaks and tabs become \n and \t, other control characters their code in braces. A
    // backslash is doubled, so a typed backslash followed by n can still be told from an escaped
    // line break.
    EXPECT_EQ(toolkit::escapedForLog("\"1\n2023-01-01 forged\" is\tan \\ invalid\x01 float."),
              "\"1\\n2023-01-01 forged\" is\\tan \\\\ invalid\\x{1} float.");
    // Length is limited as well, so a huge message cannot swell the log.
    EXPECT_EQ(toolkit::escapedForLog(QString(1'000'000, u'7')).size(), toolkit::kLongestShownLine);
}

using ErrorDialogTest = FormTest;

// A dialog that no test answers fails the test and is closed, instead of
// waiting for a click until the suite's time-out.
TEST(Watchdog, FailsTheTestAndClosesAnUnexpectedDialog) {
    // The patience is shared by the whole test program, so it is put back to the default below;
    // otherwise later tests would have only 200 ms to answer.
    toolkit::test::setDialogPatience(200);
    toolkit::ErrorDialog dialog("Coatwise", "Nobody answers this", nullptr);
    // Neither Accepted (1) nor Rejected (0), so a dialog that never gave an answer cannot pass for
    // either.
    int answer = -1;
    // Catches the failure that the watchdog raises while exec runs and demands this text in it, so
    // the expected failure does not fail this test.
    EXPECT_NONFATAL_FAILURE(answer = dialog.exec(), "an unexpected dialog was left open");
    toolkit::test::setDialogPatience(toolkit::test::kDefaultDialogPatienceMs);
    EXPECT_EQ(answer, QDialog::Accepted) << "answered OK, so the program goes on";
}

TEST_F(ErrorDialogTest, AsksOverTheActiveWindowAndOkGoesOn) {
    QString title, text, shownText, okText, cancelText;
    bool okDefault = false, okLeftOfCancel = false, modal = false;
    QWidget* parent = nullptr;
    // Notes everything down while the dialog is up and leaves the checks for later, when the
    // report has returned.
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
        // Return goes to the dialog, not to a button, so it works only if OK really acts as the
        // default.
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
    // Starts as true, so the check below also fails when the report never comes.
    bool listOpenAtReport = true;
    // Runs with the list already open, since a press on the selector's button opens it before the
    // click is raised.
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
    // The pause and the other part of the selector both keep the next press plain; the second half
    // of a double press would raise no click and so no second report.
    mouse.wait(1000);
    mouse.click(form->ComboBox2, Mouse::fieldOf(form->ComboBox2));
    EXPECT_EQ(reports, 2);  // OK does not silence later reports
    // Both clicks are in the log although the handler threw each time.
    EXPECT_EQ(form->events.filter("ComboBox2Click").size(), 2);
}

TEST_F(ErrorDialogTest, ErrorInAChangeHandlerNeverReachesQt) {
    int reports = 0;
    int selects = 0;
    // Stands for a handler that fails in the middle of a signal. Qt does not support exceptions
    // that pass through its signal code, so this one must be caught on the toolkit's side.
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
    // Change is raised before Select, so the throw comes before the counter could run.
    EXPECT_EQ(selects, 0);  // the rest of the event's handlers are skipped
    // The new value stays: the error stops the handlers but does not undo the step from 70 to 75.
    EXPECT_EQ(form->ComboBox2->currentText(), "75");
}

// While a screen reader runs, Qt's accessibility bridge delivers every key
// late, a copy sent straight to the widget it was meant for: one typed just
// before a click can come while that click's report is open. The window
// under the dialog takes no input then; the dialog still takes its keys.
TEST_F(ErrorDialogTest, KeySentToTheWindowUnderTheDialogIsIgnored) {
    form->ComboBox2->setEditText("75");
    QString textWithDialogOpen;
    bool listOpened = true;
    whenErrorDialogOpens([&](toolkit::ErrorDialog& dialog) {
        QLineEdit* field = form->ComboBox2->lineEdit();
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QCoreApplication::sendEvent(field, &typed);
        QKeyEvent list(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QCoreApplication::sendEvent(form->ComboBox2, &list);
        textWithDialogOpen = form->ComboBox2->currentText();
        listOpened = QApplication::activePopupWidget() != nullptr;
        QKeyEvent ok(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog.okButton(), &ok);
    });
    app().HandleException(std::runtime_error("\"x\" is an invalid float"));
    EXPECT_EQ(textWithDialogOpen, "75");
    EXPECT_FALSE(listOpened);
    // Once the dialog is answered, the window takes keys again.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QCoreApplication::sendEvent(form->ComboBox2->lineEdit(), &typed);
    EXPECT_NE(form->ComboBox2->currentText(), "75");
}

// Handlers that Qt's event path reaches other than through a control's own
// signal report their errors alike: a hint listener, run as the pointer moves,
// and the regional settings' handler, run as the application hears of a change
// (posted, as the Windows settings-change filter posts it). After OK the window
// goes on: hints follow the pointer again, a click runs its handler.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

class ErrorOutsideAControl : public ErrorDialogTest {
protected:
    void expectReportedOnceThenTheWindowGoesOn(const std::function<void()>& trigger,
                                               const QString& message) {
        int reports = 0;
        QString text;
        whenErrorDialogOpens([&](toolkit::ErrorDialog& dialog) {
            ++reports;
            text = dialog.text();
            dialog.okButton()->click();
        });
        trigger();
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(text, toolkit::errorDialogText(message));
        mouse.wait(1000);
        mouse.move(form->PBEdit1);
        EXPECT_EQ(form->StatusBar1->SimpleText(), " Result one");
        mouse.click(form->ComboBox2, Mouse::fieldOf(form->ComboBox2));
        EXPECT_EQ(form->events.filter("ComboBox2Click").size(), 1);
        EXPECT_EQ(reports, 1);
    }
    int calls = 0;
    // Throws the first time it is called.
    std::function<void()> failingOnce(const char* message) {
        return [this, message] {
            if (calls++ == 0) throw std::runtime_error(message);
        };
    }
};

TEST_F(ErrorOutsideAControl, HintListenerErrorIsReported) {
    QObject::connect(form->ApplicationProperties1, &toolkit::ApplicationProperties::hint,
                     form.get(), failingOnce("from the hint listener"));
    // Qt finishes the event that ran the listener: the move reaches the field.
    EventCounter moves(form->ComboBox1->lineEdit(), QEvent::MouseMove);
    expectReportedOnceThenTheWindowGoesOn([&] { mouse.move(form->ComboBox1->lineEdit()); },
                                          "from the hint listener.");
    EXPECT_EQ(moves.count, 1);
    EXPECT_EQ(calls, 3);  // and again for the result field and the second selector
}

TEST_F(ErrorOutsideAControl, RegionalSettingsHandlerErrorIsReported) {
    QObject::connect(&app(), &toolkit::Application::regionalSettingsChanged, form.get(),
                     failingOnce("from the regional settings"));
    const auto change = [] {
        QCoreApplication::postEvent(&app(), new QEvent(QEvent::LocaleChange));
        QCoreApplication::sendPostedEvents(&app(), QEvent::LocaleChange);
    };
    // Qt finishes the event that ran the handler: the window hears of the change.
    EventCounter windowChanges(form.get(), QEvent::LocaleChange);
    expectReportedOnceThenTheWindowGoesOn(change, "from the regional settings.");
    EXPECT_EQ(windowChanges.count, 1);
    change();
    EXPECT_EQ(calls, 2);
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
    {"ErrorDeliveredWithTheOkIsReportedInItsTurn", {"error-after-ok"}, 3},
    {"StartupErrorAfterOkEndsWith217", {"startup"}, 217},
    {"StartupErrorBeforeInitialisationShowsNothing", {"startup-uninitialised"}, 217},
    {"ClosingTheMainFormEndsTheLoop", {"close-main-form"}, 0},
    {"FailingReportEndsWith217", {"failing-report"}, 217},
};

class ChildProcess : public ::testing::TestWithParam<ChildCase> {};

// Returns the child's exit code, -1 if it did not start or finish in time, or -2 if it crashed.
// The negative values cannot equal an expected code, so both failures show up as a plain mismatch.
int runChild(const QStringList& args) {
    QProcess child;
    // Sends the child's output straight to this program's own, where it appears beside the failing
    // test.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral(TOOLKIT_ERROR_CHILD), args);
    if (!child.waitForFinished(60'000)) {
        child.kill();
        // Collects the killed process, so that the QProcess is not destroyed while it still runs.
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
    // The child throws "Boom"; the full stop shows that the log gets the prepared message.
    EXPECT_TRUE(content.contains("EConvertError: Boom.")) << content.toStdString();
    // One line for the record and at least two for the stack.
    EXPECT_GT(content.count('\n'), 2);  // the stack lines

    // Without the equals sign and a name the option does not count, and the run still has to reach
    // its normal end.
    ASSERT_EQ(runChild({"ok", "--debug-log"}), 3);  // not the option: nothing written
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"debug.log"}));
}

// Gives an empty string for a file that cannot be opened, so a missing log fails the contains
// checks.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the log is given is a regular file, or a name to create one: never a
// pipe, a device or a directory, and nothing there may hold the program up.
TEST(DebugLog, WritesOnlyToARegularFileCreatedForTheUserAlone) {
    QTemporaryDir dir;
    const QString log = dir.filePath("debug.log");
    ASSERT_EQ(runChild({"ok", "--debug-log=" + log}), 3);
    // The word struct is needed because a function named stat hides the type.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &status), 0);
    // A file created with 0666 under the common umask 022 would end up as 0644 and fail here.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "it holds what the user typed";

    // Opening a pipe for writing normally blocks until a reader comes. If the child did that,
    // runChild would give up after a minute and return -1.
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(runChild({"ok", "--debug-log=" + fifo}), 3) << "no reader: skipped, not waited for";
    // A directory cannot be opened for writing, and that must not change how the run ends.
    EXPECT_EQ(runChild({"ok", "--debug-log=" + dir.path()}), 3);
}

TEST(DebugLog, TakesTheNameAsGivenBytes) {
    QTemporaryDir dir;
    // Not valid UTF-8: a name the locale's encoding cannot spell.
    const QByteArray name = QFile::encodeName(dir.path()) + "/log-\xff\xfe";
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setProgram(QStringLiteral(TOOLKIT_ERROR_CHILD));
    // QProcess passes arguments through the locale's encoding; the raw bytes go
    // through the environment instead and the child puts them on its command line.
    auto env = QProcessEnvironment::systemEnvironment();
    // Hex digits are plain ASCII, so they pass through any locale unchanged; the child turns them
    // back into bytes.
    env.insert("ERROR_CHILD_DEBUG_LOG_HEX", QString::fromLatin1(name.toHex()));
    child.setProcessEnvironment(env);
    child.setArguments({"ok"});
    child.start();
    ASSERT_TRUE(child.waitForFinished(60'000));
    EXPECT_EQ(child.exitCode(), 3);
    struct stat status {};
    // Asks the system with the raw bytes, so no conversion of the name can hide a file created
    // under a different one.
    EXPECT_EQ(::stat(name.constData(), &status), 0) << "the very file named";
}

// Each report is one line (then its stack, indented), whatever the message holds;
// a second error during a report and a report that fails are logged before 217.
TEST(DebugLog, OneRecordPerErrorAndTheLastOneBefore217) {
    QTemporaryDir dir;
    const QString log = dir.filePath("debug.log");
    ASSERT_EQ(runChild({"ok-forged", "--debug-log=" + log}), 3);
    QString content = readAll(log);
    // Collects the lines that do not begin with a space, which leaves one for each record. Written
    // raw, the line break in the message would have added a second.
    QStringList heads;
    for (const QString& line : content.split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith(' ')) heads << line;
    ASSERT_EQ(heads.size(), 1) << content.toStdString();
    // The message ends with a quotation mark after its own full stop, so another one is added
    // behind the quote.
    EXPECT_TRUE(heads[0].contains("EConvertError: \"1\\n2000-01-01T00:00:00.000 forged.\"."))
        << content.toStdString();

    // The same file serves all three runs, so from here on the checks look for a record within it
    // instead of counting lines.
    ASSERT_EQ(runChild({"nested", "--debug-log=" + log}), 217);
    content = readAll(log);
    EXPECT_TRUE(
        content.contains("runtime_error: second error. (raised while another error was "
                         "being reported)"))
        << content.toStdString();

    // This record names the bad_alloc thrown by the report itself, not the conversion error that
    // led to it.
    ASSERT_EQ(runChild({"failing-report", "--debug-log=" + log}), 217);
    EXPECT_TRUE(
        readAll(log).contains("bad_alloc: std::bad_alloc. (raised while an error was "
                              "being reported)"))
        << readAll(log).toStdString();
}

}  // namespace
}  // namespace toolkit::test
