/*
 * Moves a simulated mouse over a test form and checks what follows from it: the hint text in
 * app().hint(), the status line that repeats it, and the pop-up. The HintText tests look at the
 * text and at who is told of a change, the PopupHint tests at the pop-up window. Its waits are not
 * sat through: a test moves the mouse, which starts the show timer, then has HintTimers act as if
 * that time, and later the hide time, had run out. The Hints object belongs to the application and
 * not to the form, so tests that add listeners remove them again.
 */
#include "toolkit/hints.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <limits>
#include <stdexcept>

#include "support.h"

namespace toolkit::test {

// The pop-up's two waits, which the tests fire instead of waiting for them.
class HintTimers {
public:
    static const QTimer& show(const Hints& hints) { return hints.showTimer_; }
    static const QTimer& hide(const Hints& hints) { return hints.hideTimer_; }
    static void expireShow(Hints& hints) {
        // With the timer stopped this does nothing, so a test can call it and then check that no
        // pop-up came.
        if (hints.showTimer_.isActive()) hints.showPopup();
    }
    static void expireHide(Hints& hints) {
        if (hints.hideTimer_.isActive()) hints.timeOut();
    }
};

namespace {

class HintText : public FormTest {
protected:
    toolkit::Hints& hints() { return app().hints(); }
    // Counts the entries equal to "ShowHint" as a whole; the cast is there because Qt 6 counts in
    // qsizetype.
    int showHintCalls() const { return static_cast<int>(form->events.count("ShowHint")); }
};

// The steps build on each other. The first has a hint, which switches the bar to its simple line;
// from then on an empty hint shows the instruction there and does not bring the panels back.
TEST_F(HintText, FollowsTheControlUnderThePointer) {
    const struct {
        const char* where;
        QWidget* target;
        QString hint;
    } steps[] = {
        {"selector field", form->ComboBox1->lineEdit(), " Field one"},
        {"group background", form->GroupBox1, ""},
        {"second selector, long part", form->ComboBox2, "Long two"},
        {"result field", form->PBEdit1, " Result one"},
        {"status bar", form->StatusBar1, ""},
        {"selector button", form->ComboBox1, " Field one"},
        {"label", form->Label2, ""},
    };
    for (const auto& step : steps) {
        mouse.move(step.target, {3, 3});
        EXPECT_EQ(app().hint(), step.hint) << step.where;
        EXPECT_EQ(form->StatusBar1->SimpleText(), step.hint.isEmpty() ? kInstruction : step.hint)
            << step.where;
        EXPECT_TRUE(form->StatusBar1->SimplePanel()) << step.where;
    }
    // The control under the pointer is tracked even when it has no hint.
    EXPECT_EQ(hints().mouseControl(), form->Label2);
}

TEST_F(HintText, ListenersRunOnlyWhenTheTextChanges) {
    mouse.move(form.get(), {5, 5});
    mouse.move(form->Label1);  // background to a label: both without a hint
    EXPECT_EQ(showHintCalls(), 0);
    EXPECT_FALSE(form->StatusBar1->SimplePanel());
    // Seven moves, x = 2, 8, ... 38, all inside the selector's field. With the move to its button
    // they make one text change, from "" to " Field one", so one call.
    for (int x = 2; x < 40; x += 6) mouse.move(form->ComboBox1->lineEdit(), {x, 4});
    mouse.move(form->ComboBox1, Mouse::buttonOf(form->ComboBox1));  // same control, other part
    EXPECT_EQ(showHintCalls(), 1);
}

TEST_F(HintText, ListenersAreCalledLastRegisteredFirst) {
    QStringList order;
    // The lambdas hold `order` by reference, so both must be removed before the test returns. The
    // first move calls second, then first; the move to the background empties the hint and calls
    // only first.
    const int first = hints().addListener([&] { order << "first"; });
    const int second = hints().addListener([&] { order << "second"; });
    mouse.move(form->PBEdit1);
    hints().removeListener(second);
    mouse.move(form.get(), {5, 5});
    hints().removeListener(first);
    EXPECT_EQ(order, QStringList({"second", "first", "first"}));
}

TEST_F(HintText, LeavingTheWindowClearsIt) {
    mouse.move(form->PBEdit1);
    QEvent leave(QEvent::Leave);
    // The event goes to the QWindow, not to the form widget, as it does when it comes from the
    // platform.
    QCoreApplication::sendEvent(form->windowHandle(), &leave);
    EXPECT_EQ(app().hint(), "");
    EXPECT_EQ(form->StatusBar1->SimpleText(), kInstruction);
    EXPECT_TRUE(form->StatusBar1->SimplePanel());
}

// Qt sends the window a Leave when a modal window of ours blocks it; the
// pointer has not moved, and the hint and the status line stay as they were.
TEST_F(HintText, StaysWhenAModalDialogOpensOverTheWindow) {
    mouse.move(form->PBEdit1);
    QString hintInDialog, statusInDialog;
    // Set up before the exception is handled, because the dialog is open only during that call.
    // The texts are copied here, while it is up, and compared after it has closed.
    whenErrorDialogOpens([&](toolkit::ErrorDialog& dialog) {
        QEvent leave(QEvent::Leave);  // as Qt sends it while showing the dialog
        QCoreApplication::sendEvent(form->windowHandle(), &leave);
        hintInDialog = app().hint();
        statusInDialog = form->StatusBar1->SimpleText();
        dialog.okButton()->click();
    });
    app().HandleException(std::runtime_error("Boom"));
    EXPECT_EQ(hintInDialog, " Result one");
    EXPECT_EQ(statusInDialog, " Result one");
    EXPECT_EQ(app().hint(), " Result one");
    EXPECT_EQ(form->StatusBar1->SimpleText(), " Result one");
}

TEST_F(HintText, StaysWhileAListIsOpen) {
    mouse.move(form->ComboBox1);
    form->ComboBox1->showPopup();
    mouse.move(form->PBEdit1);
    EXPECT_EQ(app().hint(), " Field one");
}

TEST_F(HintText, ThePressedControlKeepsTheMouseWhileTheButtonIsHeld) {
    // There is no move beforehand: the press alone makes the edit the hint's control. The release
    // over the group box ends the hold, and the hint follows the pointer again.
    mouse.press(form->PBEdit1, {4, 4});
    mouse.move(form->GroupBox1, {4, 4});
    EXPECT_EQ(app().hint(), " Result one");
    mouse.release(form->GroupBox1, {4, 4});
    EXPECT_EQ(app().hint(), "");
}

TEST_F(HintText, PlainWidgetsTakePartThroughDynamicProperties) {
    auto* plain = new QWidget(form->GroupBox1);
    plain->setGeometry(150, 20, 20, 20);
    plain->show();
    // The part before "|" becomes the accessible description, the part after it the application's
    // hint.
    toolkit::setHint(plain, "Plain|Plain long");
    mouse.move(plain);
    EXPECT_EQ(app().hint(), "Plain long");
    EXPECT_EQ(plain->accessibleDescription(), "Plain");
    plain->setProperty("parentShowHint", false);  // and showHint unset: hints off
    // Going by way of another control makes the hint " Result one" first, so the empty text
    // checked below cannot be left over from an earlier step.
    mouse.move(form->PBEdit1);
    mouse.move(plain);
    EXPECT_EQ(app().hint(), "");  // the group (hints on, no hint) is the hint control
}

TEST_F(HintText, QtToolTipsAndStatusTipsDoNotShow) {
    form->PBEdit1->setToolTip("Qt tooltip");
    const QPoint at = form->PBEdit1->rect().center();
    // The event Qt sends when the pointer rests on a widget, sent by hand so that the test need
    // not wait for it.
    QHelpEvent help(QEvent::ToolTip, at, form->PBEdit1->mapToGlobal(at));
    QCoreApplication::sendEvent(form->PBEdit1, &help);
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(HintText, ApplicationPropertiesLeavesTheListenersWhenDestroyed) {
    int calls = 0;
    auto* props = new toolkit::ApplicationProperties(form.get());
    QObject::connect(props, &toolkit::ApplicationProperties::hint, [&] { ++calls; });
    mouse.move(form->PBEdit1);
    // The move after this changes the hint again, from " Result one" to "". A listener left behind
    // would raise the count to 2, or call into the deleted object.
    delete props;
    mouse.move(form.get(), {5, 5});
    EXPECT_EQ(calls, 1);
}

class PopupHint : public HintText {};

TEST_F(PopupHint, ShowsAfterRestAndStaysForItsTime) {
    mouse.move(form->ComboBox1->lineEdit(), {4, 4});
    EXPECT_TRUE(HintTimers::show(hints()).isActive());
    EXPECT_EQ(HintTimers::show(hints()).interval(), 500);
    EXPECT_FALSE(hints().popupVisible());
    HintTimers::expireShow(hints());
    EXPECT_TRUE(hints().popupVisible());
    EXPECT_EQ(hints().popupText(), " Field one");
    // 2.5 seconds plus 200 ms for each byte of the text in UTF-8, not for each character: " Field
    // one" has 10 bytes, while " Поле" has 5 characters but 9 bytes. For 20,000,000 characters the
    // sum is over 4,000,000,000, more than an int holds, so the result stops at the largest int.
    EXPECT_EQ(HintTimers::hide(hints()).interval(), 2500 + 200 * 10);
    EXPECT_EQ(toolkit::Hints::hidePauseFor(" Поле"), 2500 + 200 * 9);
    // A timer's interval is an int of milliseconds.
    EXPECT_EQ(toolkit::Hints::hidePauseFor(QString(20'000'000, u'x')),
              std::numeric_limits<int>::max());
}

// Screen readers find the main window as a frame and hear the pop-up as a tool tip.
TEST_F(PopupHint, ScreenReadersSeeAFrameAndToolTips) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    mouse.move(form->PBEdit1, {4, 4});
    HintTimers::expireShow(hints());
    QLabel* popup = nullptr;
    // The pop-up is a window of its own and not a child of the form, so it is looked up by object
    // name among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "HintWindow") popup = qobject_cast<QLabel*>(w);
    ASSERT_NE(popup, nullptr);
    QAccessibleInterface* tip = QAccessible::queryAccessibleInterface(popup);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->role(), QAccessible::ToolTip);
    EXPECT_EQ(tip->text(QAccessible::Name), " Result one");
}

// After a time-out, a move within the same control does not start the wait again; going to the
// group box and back does.
TEST_F(PopupHint, DoesNotComeBackAfterTimingOutUntilThePointerLeaves) {
    mouse.move(form->PBEdit1, {4, 4});
    HintTimers::expireShow(hints());
    HintTimers::expireHide(hints());
    EXPECT_FALSE(hints().popupVisible());
    mouse.move(form->PBEdit1, {8, 4});
    EXPECT_FALSE(HintTimers::show(hints()).isActive());
    mouse.move(form->GroupBox1, {4, 4});
    mouse.move(form->PBEdit1, {4, 4});
    EXPECT_TRUE(HintTimers::show(hints()).isActive());
}

TEST_F(PopupHint, AnotherControlsHintReplacesItAtOnce) {
    mouse.move(form->ComboBox2, {4, 4});
    HintTimers::expireShow(hints());
    EXPECT_EQ(hints().popupText(), "Short two");  // the part before "|"
    // No expireShow() here: while a pop-up is visible, the next control's hint takes its place
    // without a new wait.
    mouse.move(form->PBEdit1, {4, 4});
    EXPECT_EQ(hints().popupText(), " Result one");
    mouse.move(form->GroupBox1, {4, 4});
    EXPECT_FALSE(hints().popupVisible());
    EXPECT_FALSE(HintTimers::show(hints()).isActive());
}

TEST_F(PopupHint, AnyButtonKeyOrWheelHidesIt) {
    const std::function<void()> actions[] = {
        [&] {
            mouse.click(form->PBEdit1, {4, 4});
        },
        [&] { QTest::keyClick(form->windowHandle(), Qt::Key_Shift); },
        [&] { mouse.wheel(form->PBEdit1); },
    };
    for (const auto& action : actions) {
        // Hiding by a button, key or wheel differs from timing out: a move within the same control
        // starts the wait again. The second and third rounds depend on it, since expireShow() does
        // nothing without a running timer.
        mouse.move(form->PBEdit1, {6, 6});
        mouse.move(form->PBEdit1, {4, 4});
        HintTimers::expireShow(hints());
        ASSERT_TRUE(hints().popupVisible());
        action();
        EXPECT_FALSE(hints().popupVisible());
        // The hide timer has to stop too, or it would run on for a pop-up that is gone.
        EXPECT_FALSE(HintTimers::hide(hints()).isActive());
    }
}

TEST_F(PopupHint, NoneWhileAButtonIsHeld) {
    mouse.press(form->PBEdit1, {4, 4});
    mouse.move(form->PBEdit1, {6, 4});
    EXPECT_FALSE(HintTimers::show(hints()).isActive());
    HintTimers::expireShow(hints());
    EXPECT_FALSE(hints().popupVisible());
    // Ends the hold, as a pressed control keeps the mouse until the button is released.
    mouse.release(form->PBEdit1, {6, 4});
}

TEST_F(PopupHint, NoneForControlsWithHintsOff) {
    // Turning hints off affects the hint text as well as the pop-up, because the search for a
    // control with hints moves on to the parent.
    form->PBEdit1->setShowHint(false);
    mouse.move(form->PBEdit1, {4, 4});
    EXPECT_FALSE(HintTimers::show(hints()).isActive());
    EXPECT_EQ(app().hint(), "");  // its hint control is the group, which has none
}

}  // namespace
}  // namespace toolkit::test
