/*
 * Drives the two selectors of a test form with simulated mouse and keyboard input and compares the
 * logged events with an expected list. Each table entry pairs an action with that list; the
 * parameterised test runs the action on the fixture's mouse and form, then reads form->events.
 * Order and number of entries both count, so a missing, extra or early event fails the case. The
 * two tests at the end cover the open list, where the moment of the click and the window that is
 * pressed matter.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "support.h"

namespace toolkit::test {
namespace {

using Action = std::function<void(Mouse&, TLayoutForm&)>;

struct ClickCase {
    const char* name;
    Action act;
    QStringList expected;  // what the handlers saw, in order
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

// The gap is waited after the last press too, so whatever follows this call also comes gapMs
// later.
void pressesOnField(Mouse& mouse, toolkit::ComboBox* combo, int count, int gapMs) {
    for (int i = 0; i < count; ++i) {
        mouse.click(combo, Mouse::fieldOf(combo));
        mouse.wait(gapMs);
    }
}

// With 50 ms between presses, 2, 5 and 9 presses give 1, 2 and 3 clicks. One click per pair would
// give 1, 3 and 5, and one per unbroken run would give 1 each time, so these counts tell the rules
// apart.
const ClickCase kClickCases[] = {
    {"PlainPressAndReleaseOnTheField",
     [](Mouse& m, TLayoutForm& f) { m.click(f.ComboBox1, Mouse::fieldOf(f.ComboBox1)); },
     {"ComboBox1Click 1/70"}},
    {"PlainPressAndReleaseOnTheButton",
     [](Mouse& m, TLayoutForm& f) { m.click(f.ComboBox2, Mouse::buttonOf(f.ComboBox2)); },
     {"ComboBox2Click 1/70"}},
    {"DoublePressIsOneClick",
     [](Mouse& m, TLayoutForm& f) { pressesOnField(m, f.ComboBox1, 2, 50); },
     {"ComboBox1Click 1/70"}},
    {"FiveQuickPressesAreTwoClicks",
     [](Mouse& m, TLayoutForm& f) { pressesOnField(m, f.ComboBox1, 5, 50); },
     {"ComboBox1Click 1/70", "ComboBox1Click 1/70"}},
    {"NinePressesAreThreeClicks",
     [](Mouse& m, TLayoutForm& f) { pressesOnField(m, f.ComboBox1, 9, 50); },
     {"ComboBox1Click 1/70", "ComboBox1Click 1/70", "ComboBox1Click 1/70"}},
    {"PressAfterTheDoubleClickTimeIsPlain",
     [](Mouse& m, TLayoutForm& f) {
         // Reading the interval at run time keeps the gap 10 ms above the limit whatever the
         // platform sets.
         pressesOnField(m, f.ComboBox1, 2, QApplication::doubleClickInterval() + 10);
     },
     {"ComboBox1Click 1/70", "ComboBox1Click 1/70"}},
    {"PressFourPixelsAwayIsPlain",
     [](Mouse& m, TLayoutForm& f) {
         const QPoint at = Mouse::fieldOf(f.ComboBox1);
         m.click(f.ComboBox1, at);
         // This press is plain because it is 4 px from the first. The next one is also 4 px across
         // from the first but only 3 px from this one, and it adds no click: distance counts from
         // the latest press.
         m.click(f.ComboBox1, at + QPoint(4, 0));
         m.click(f.ComboBox1, at + QPoint(4, 3));  // within 3 px of the last press
     },
     {"ComboBox1Click 1/70", "ComboBox1Click 1/70"}},
    {"PressOnAnotherPartIsPlain",
     [](Mouse& m, TLayoutForm& f) {
         const QPoint field = Mouse::fieldOf(f.ComboBox2);
         m.click(f.ComboBox2, field);
         // QRect::right() is the last column inside the field, so + 2 lands just past its edge at
         // the same height.
         m.click(f.ComboBox2, {f.ComboBox2->lineEdit()->geometry().right() + 2, field.y()});
     },
     {"ComboBox2Click 1/70", "ComboBox2Click 1/70"}},
    {"ReleaseOutsideDisarms",
     [](Mouse& m, TLayoutForm& f) {
         m.press(f.ComboBox1, Mouse::fieldOf(f.ComboBox1));
         m.move(f.PBEdit1);
         m.release(f.PBEdit1, f.PBEdit1->rect().center());
         m.click(f.PBEdit1, f.PBEdit1->rect().center());  // a press elsewhere arms nothing
     },
     {}},
    {"RightButtonRaisesNothing",
     [](Mouse& m, TLayoutForm& f) {
         m.press(f.ComboBox1, Mouse::fieldOf(f.ComboBox1), Qt::RightButton);
         m.release(f.ComboBox1, Mouse::fieldOf(f.ComboBox1), Qt::RightButton);
         // A context menu left open would take the input that comes next.
         QWidget* menu = QApplication::activePopupWidget();
         if (menu) menu->close();
     },
     {}},
    {"PickFromTheListRaisesChangeThenSelectButNoClick",
     [](Mouse& m, TLayoutForm& f) {
         m.click(f.ComboBox1, Mouse::buttonOf(f.ComboBox1));
         QAbstractItemView* list = f.ComboBox1->view();
         // A failing ASSERT returns from this lambda only; the test body still goes on to compare
         // the events.
         ASSERT_TRUE(list->isVisible());
         const QPoint item = list->visualRect(list->model()->index(4, 0)).center();
         m.move(list->viewport(), item);
         // Row index 4 is the fifth item and is logged as 5. The click came from opening the list,
         // so it still carries 1/70.
         m.click(list->viewport(), item);
     },
     {"ComboBox1Click 1/70", "ComboBox1Change 5", "ComboBox1Select"}},
    {"KeyboardAloneRaisesNoClick",
     [](Mouse&, TLayoutForm& f) {
         f.ComboBox1->setFocus(Qt::TabFocusReason);
         QTest::keyClick(f.ComboBox1, Qt::Key_Down);
         QTest::keyClick(f.ComboBox1, Qt::Key_Down, Qt::AltModifier);
         QTest::keyClick(f.ComboBox1->view(), Qt::Key_Escape);
         // End puts the cursor behind the 2 that Down chose, so the typed 7 makes 27. Typing
         // raises Change without Select.
         QTest::keyClick(f.ComboBox1, Qt::Key_End);
         QTest::keyClick(f.ComboBox1, Qt::Key_7);
         QTest::keyClick(f.ComboBox1, Qt::Key_Tab);
     },
     {"ComboBox1Change 2", "ComboBox1Select", "ComboBox1Change 27"}},
};

class ClickRules : public FormTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickRules, RaiseExactlyTheExpectedEvents) {
    GetParam().act(mouse, *form);
    // The filter drops entries that do not start with ComboBox, such as the ShowHint ones that
    // pointer moves can add.
    EXPECT_EQ(form->events.filter(QRegularExpression("^ComboBox")), GetParam().expected);
}

// gtest accepts only unique names made of letters, digits and underscores here, which binds the
// name field of the table.
INSTANTIATE_TEST_SUITE_P(Selector, ClickRules, ::testing::ValuesIn(kClickCases),
                         [](const auto& c) { return std::string(c.param.name); });

using SelectorClick = FormTest;

TEST_F(SelectorClick, ButtonClickComesAfterTheListOpenedAndSeesTheTextsBeforeAPick) {
    bool listOpenAtClick = false;
    // Samples the list during the click itself; a look afterwards could not tell which came first.
    form->onComboBox2Click = [&] { listOpenAtClick = form->ComboBox2->view()->isVisible(); };
    mouse.click(form->ComboBox2, Mouse::buttonOf(form->ComboBox2));
    EXPECT_TRUE(listOpenAtClick);
    EXPECT_TRUE(form->ComboBox2->view()->isVisible());
    EXPECT_EQ(form->events.filter("Click"), QStringList({"ComboBox2Click 1/70"}));
}

TEST_F(SelectorClick, PressInsideTheOpenListIsNoPressOnTheSelector) {
    // Opened by a call instead of the mouse, so no press on the selector comes before the one
    // under test.
    form->ComboBox1->showPopup();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // The list's object parents lead back to the selector; its window does not.
    const QPoint item =
        form->ComboBox1->view()->visualRect(form->ComboBox1->model()->index(0, 0)).center();
    mouse.click(form->ComboBox1->view()->viewport(), item);
    EXPECT_FALSE(form->events.contains("ComboBox1Click 1/70"));
}

}  // namespace
}  // namespace toolkit::test
