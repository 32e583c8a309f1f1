// The window as it opens, read back from the built widgets.
#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QtTest/QTest>

#include "toolkit/application.h"
#include "toolkit/combo_box.h"
#include "toolkit/group_box.h"
#include "toolkit/label.h"
#include "toolkit/read_only_edit.h"
#include "toolkit/status_bar.h"
#include "window_test_support.h"

namespace coatwise::test {
namespace {

// What one metal's group should look like: a box with seven heading labels, two selectors and a
// result field. The tops and heights of the selectors and the result are not stored, because they
// are the same in every group: the Groups test uses 32 and 24 for them.
struct GroupLayout {
    const char* box;
    QRect geometry;
    const char* caption;
    // Index i means the same heading in labels, labelPos, headingTexts and headingPixelSizes, so a
    // change of order has to be made in all four.
    const char* labels[7];  // Dk, В, Т, ", %", V, ос, ", мкм/час"
    QPoint labelPos[7];     // in the group's client area
    const char* density;
    // Like labelPos, the left edges count from the group's client area and not from the box's
    // frame.
    int densityLeft, densityWidth;
    // In the order of the list; the first item is also the text the selector must show on opening.
    QStringList densityItems;
    const char* efficiency;
    int efficiencyLeft, efficiencyWidth;
    QStringList efficiencyItems;
    const char* result;
    int resultLeft, resultWidth;
    // The text that stands in the field before any selector is clicked.
    const char* initialResult;
};

// The numbers are written with a decimal comma, so these rows hold only while the window runs on a
// locale with that separator; under en_US.UTF-8 the first cadmium density reads "0.5". Labels
// follow the order of the headings and not of their numbers, which is why Label8 stands before
// Label7 in the first row.
const GroupLayout groups[] = {
    {"GroupBox1",
     {8, 48, 320, 88},
     " Скорость электроосаждения цинка ",
     {"Label2", "Label3", "Label4", "Label5", "Label6", "Label8", "Label7"},
     {{9, 8}, {120, 8}, {128, 15}, {136, 8}, {211, 6}, {223, 15}, {239, 6}},
     "ComboBox1",
     18,
     60,
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
     "ComboBox2",
     112,
     64,
     {"70", "75", "80", "85", "90", "95", "100"},
     "PBEdit1",
     211,
     80,
     "12"},
    {"GroupBox2",
     {336, 48, 308, 89},
     " Скорость осаждения кадмия ",
     {"Label9", "Label10", "Label11", "Label12", "Label13", "Label14", "Label15"},
     {{8, 6}, {118, 8}, {128, 11}, {136, 8}, {192, 6}, {200, 11}, {216, 8}},
     "ComboBox3",
     16,
     64,
     {"0,5", "1,0", "2,0", "3,0", "4,0", "5,0", "6,0", "7,0", "8,0", "10,0"},
     "ComboBox4",
     109,
     59,
     {"75", "80", "85", "90", "95", "100"},
     "PBEdit2",
     200,
     80,
     "9,1"},
    {"GroupBox3",
     {8, 145, 320, 89},
     " Скорость осаждения меди ",
     {"Label16", "Label17", "Label18", "Label19", "Label20", "Label21", "Label22"},
     {{9, 8}, {120, 8}, {128, 16}, {136, 8}, {211, 8}, {221, 11}, {239, 8}},
     "ComboBox5",
     16,
     60,
     {"1", "2", "3", "4", "5", "10"},
     "ComboBox6",
     112,
     63,
     {"80", "85", "90", "95", "98", "100"},
     "PBEdit3",
     211,
     80,
     "10,5"},
    {"GroupBox4",
     {337, 145, 307, 90},
     "  Скорость осаждения никеля ",
     {"Label23", "Label24", "Label25", "Label26", "Label27", "Label28", "Label29"},
     {{8, 8}, {118, 8}, {128, 15}, {136, 8}, {192, 8}, {200, 11}, {216, 8}},
     "ComboBox7",
     16,
     66,
     {"0,5", "1,1", "2", "3", "4", "5", "10"},
     "ComboBox8",
     109,
     61,
     {"50", "60", "70", "80", "90", "95"},
     "PBEdit4",
     202,
     80,
     "3,1"},
    {"GroupBox5",
     {8, 248, 320, 88},
     "  Скорость осаждения железа",
     {"Label30", "Label31", "Label32", "Label33", "Label34", "Label35", "Label36"},
     {{9, 8}, {120, 8}, {128, 15}, {136, 12}, {211, 8}, {224, 11}, {240, 8}},
     "ComboBox9",
     18,
     60,
     {"1", "3", "5", "10", "20", "30", "50"},
     "ComboBox10",
     113,
     63,
     {"80", "85", "90", "92", "95", "98"},
     "PBEdit5",
     211,
     80,
     "10,7"},
    {"GroupBox6",
     {334, 248, 310, 88},
     "  Скорость осаждения олова ",
     {"Label37", "Label38", "Label39", "Label40", "Label41", "Label42", "Label43"},
     {{8, 8}, {118, 8}, {128, 12}, {136, 11}, {192, 8}, {200, 15}, {216, 9}},
     "ComboBox11",
     16,
     64,
     {"0,5", "1,0", "2,0", "2,5", "3,0", "3,5"},
     "ComboBox12",
     112,
     63,
     {"70", "75", "80", "85", "90", "95"},
     "PBEdit6",
     203,
     82,
     "10,6"},
    {"GroupBox7",
     {8, 352, 320, 89},
     "  Скорость осаждения хрома ",
     {"Label44", "Label45", "Label46", "Label47", "Label48", "Label49", "Label50"},
     {{9, 8}, {120, 8}, {128, 15}, {136, 8}, {211, 8}, {223, 15}, {232, 12}},
     "ComboBox13",
     16,
     62,
     {"10", "15", "20", "30", "50", "80", "100"},
     "ComboBox14",
     113,
     64,
     {"13", "15", "18", "20", "22"},
     "PBEdit7",
     211,
     80,
     "6,1"},
    {"GroupBox8",
     {337, 352, 307, 90},
     "  Скорость осаждения серебра ",
     {"Label51", "Label52", "Label53", "Label54", "Label55", "Label56", "Label57"},
     {{7, 8}, {117, 8}, {127, 15}, {136, 8}, {201, 8}, {213, 15}, {232, 12}},
     "ComboBox15",
     13,
     65,
     {"0,1", "0,2", "0,3", "0,4", "0,5", "1,0"},
     "ComboBox16",
     108,
     64,
     {"90", "92", "94", "96", "98", "100"},
     "PBEdit8",
     202,
     80,
     "3,4"},
};

// The escapes are Cyrillic capitals that look just like Latin A, B and T. A Latin letter typed in
// their place would look right here and still fail the comparison.
const char* const headingTexts[7] = {"Dk, \u0410/кв.дм", "\u0412", "\u0422", ", %", "V", "ос",
                                     ", мкм/час"};
// The two 11 px entries, at indexes 2 and 5, are the subscripts. They also sit lower than the
// letters before them: in the zinc group index 1 is at y = 8 and index 2 at y = 15.
const int headingPixelSizes[7] = {13, 13, 11, 13, 13, 11, 13};

// Maroon is for the title, navy for the groups and their selectors, red for the results and the
// footer.
const QColor maroon(128, 0, 0), navy(0, 0, 128), red(255, 0, 0);

// Inside a group box the client area starts 2 px in and 16 px down.
QPoint inWindow(const GroupLayout& g, QPoint client) {
    // ComboBox1 has left 18 and top 32 in a box at (8, 48), so it is expected at (8 + 2 + 18, 48 +
    // 16 + 32) = (28, 96) in the window.
    return g.geometry.topLeft() + QPoint(2, 16) + client;
}

using WindowLayout = WindowTest;

TEST_F(WindowLayout, Window) {
    EXPECT_EQ(window->objectName(), "Form1");
    EXPECT_EQ(window->windowTitle(), "  Coatwise");
    EXPECT_EQ(window->size(), QSize(651, 495));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
    const QRect screen = window->screen()->availableGeometry();
    // The distance is the horizontal and the vertical one added up, so both together may be 2 px
    // off, which leaves room for the rounding of centres to whole pixels.
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2) << "centred";
    // The application's title lacks the two leading spaces of the window's.
    EXPECT_EQ(toolkit::Application::instance()->title(), "Coatwise");
}

TEST_F(WindowLayout, TitleFooterAndStatusBar) {
    auto* title = find<toolkit::Label>("Label1");
    EXPECT_EQ(title->text(), "Расчет скорости электроосаждения гальванических покрытий");
    EXPECT_EQ(windowRect(title).topLeft(), QPoint(80, 16));
    EXPECT_EQ(title->font().pixelSize(), 15);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), maroon);

    auto* footer = find<toolkit::Label>("Label58");
    EXPECT_EQ(windowRect(footer).topLeft(), QPoint(136, 448));
    EXPECT_EQ(footer->font().pixelSize(), 13);
    EXPECT_EQ(footer->palette().color(QPalette::WindowText), red);
    EXPECT_FALSE(footer->text().isEmpty());

    auto* bar = find<toolkit::StatusBar>("StatusBar1");
    // The bar ends at the window's lower edge: 472 + 23 = 495.
    EXPECT_EQ(windowRect(bar), QRect(0, 472, 651, 23));
    EXPECT_FALSE(bar->SimplePanel());
    // Stops the test here if there is no panel, as the next line reads the first one.
    ASSERT_EQ(bar->panels().size(), 1);
    EXPECT_EQ(bar->panels()[0].text, "");
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(bar->hint(), "");
}

TEST_F(WindowLayout, Groups) {
    for (const GroupLayout& g : groups) {
        // Adds the box name to each failure in the loop, since the checks are the same for all
        // eight groups.
        SCOPED_TRACE(g.box);
        auto* box = find<toolkit::GroupBox>(g.box);
        EXPECT_EQ(windowRect(box), g.geometry);
        EXPECT_EQ(box->title(), g.caption);
        EXPECT_EQ(box->font().pixelSize(), 13);
        EXPECT_EQ(box->palette().color(QPalette::WindowText), navy);
        EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);

        for (int i = 0; i < 7; ++i) {
            auto* label = find<toolkit::Label>(g.labels[i]);
            // The name alone does not say which box holds the label, so the parent is checked as
            // well.
            EXPECT_EQ(label->parentWidget(), box) << g.labels[i];
            // The headings are UTF-8 bytes and have to be decoded before they are compared.
            EXPECT_EQ(label->text(), QString::fromUtf8(headingTexts[i])) << g.labels[i];
            EXPECT_EQ(windowRect(label).topLeft(), inWindow(g, g.labelPos[i])) << g.labels[i];
            EXPECT_EQ(label->font().pixelSize(), headingPixelSizes[i]) << g.labels[i];
            EXPECT_EQ(label->palette().color(QPalette::WindowText), navy) << g.labels[i];
        }

        // Puts both selectors through one set of checks. The item lists are held by reference,
        // which is fine because the groups array outlives the loop.
        const struct {
            const char* name;
            int left, width;
            const QStringList& items;
        } selectors[] = {{g.density, g.densityLeft, g.densityWidth, g.densityItems},
                         {g.efficiency, g.efficiencyLeft, g.efficiencyWidth, g.efficiencyItems}};
        for (const auto& s : selectors) {
            auto* combo = find<toolkit::ComboBox>(s.name);
            EXPECT_EQ(combo->parentWidget(), box);
            EXPECT_EQ(windowRect(combo), QRect(inWindow(g, {s.left, 32}), QSize(s.width, 24)))
                << s.name;
            QStringList items;
            for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
            EXPECT_EQ(items, s.items) << s.name;
            EXPECT_EQ(combo->currentIndex(), 0) << s.name;
            // An editable combo box can show a text that differs from its current item, so the
            // text is checked besides the index.
            EXPECT_EQ(combo->currentText(), s.items.front()) << s.name;
            EXPECT_TRUE(combo->isEditable());
            EXPECT_EQ(combo->font().pixelSize(), 13);
            // Fields draw their contents in the Text colour, while labels and box captions use
            // WindowText.
            EXPECT_EQ(combo->palette().color(QPalette::Text), navy) << s.name;
        }

        auto* result = find<toolkit::ReadOnlyEdit>(g.result);
        EXPECT_EQ(result->parentWidget(), box);
        EXPECT_EQ(windowRect(result),
                  QRect(inWindow(g, {g.resultLeft, 32}), QSize(g.resultWidth, 24)));
        EXPECT_EQ(result->text(), g.initialResult);
        EXPECT_TRUE(result->isReadOnly());
        EXPECT_TRUE(result->hasFrame());
        // The mask removes the vertical flags, which are not under test.
        EXPECT_EQ(result->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(result->font().pixelSize(), 13);
        EXPECT_EQ(result->palette().color(QPalette::Text), red);
    }
}

TEST_F(WindowLayout, FontsAskForVerdanaAndGetTheClosestSubstitute) {
    for (const char* name : {"Label1", "GroupBox1", "Label4", "PBEdit1", "Label58"}) {
        // QFont::family() gives the family that was asked for, whether or not it is installed.
        EXPECT_EQ(find(name)->font().family(), "Verdana") << name;
    }
    // QFontInfo gives the family really used for drawing, which depends on the fonts of the
    // machine.
    const QString shown = QFontInfo(find("Label2")->font()).family();
    EXPECT_TRUE(shown == "Verdana" || shown == "DejaVu Sans") << shown.toStdString();
}

// Hints keep their leading spaces; the zinc group's have one fewer.
TEST_F(WindowLayout, Hints) {
    const QString density = "Поле выбора катодной плотности тока";
    const QString efficiency = "Поле выбора катодного выхода по току";
    const QString result = "Результат расчета скорости осаждения покрытия";
    for (int m = 0; m < 8; ++m) {
        // The pad is the one extra space of the later groups. ComboBox1 has one leading space and
        // ComboBox3 two; ComboBox2 has none and ComboBox4 one.
        const QString pad = m == 0 ? "" : " ";
        EXPECT_EQ(toolkit::hintOf(find(QString("ComboBox%1").arg(2 * m + 1))), pad + " " + density);
        EXPECT_EQ(toolkit::hintOf(find(QString("ComboBox%1").arg(2 * m + 2))), pad + efficiency);
        EXPECT_EQ(toolkit::hintOf(find(QString("PBEdit%1").arg(m + 1))), pad + " " + result);
    }
    for (const char* none : {"Label1", "Label2", "GroupBox1", "StatusBar1", "Label58"}) {
        EXPECT_EQ(toolkit::hintOf(find(none)), "") << none;
    }
    auto* first = find<toolkit::ComboBox>("ComboBox1");
    EXPECT_TRUE(first->showHint());
    EXPECT_FALSE(first->parentShowHint()) << "switches its hints on by itself";
    // Showing hints is a separate matter from having one: StatusBar1 has an empty hint and still
    // counts as switched on.
    for (const char* name :
         {"ComboBox1", "ComboBox2", "PBEdit8", "Label7", "GroupBox3", "StatusBar1"}) {
        EXPECT_TRUE(toolkit::hintsOn(find(name))) << name;
    }
}

// The Tab key visits the 24 working controls group by group, and Shift+Tab
// goes back; labels, boxes and the status bar never take the focus.
TEST_F(WindowLayout, TabOrderCyclesThroughTwentyFourControls) {
    QStringList expected;
    for (int m = 0; m < 8; ++m) {
        expected << QString("ComboBox%1").arg(2 * m + 1) << QString("ComboBox%1").arg(2 * m + 2)
                 << QString("PBEdit%1").arg(m + 1);
    }
    // The expected orders below are worked out from this starting point, so another start would
    // make both comparisons meaningless.
    ASSERT_EQ(QApplication::focusWidget(), find("ComboBox1"));
    auto focusedControl = [] {
        // The focus may be on an inner widget without a name of its own, such as a combo box's
        // line edit, so this climbs through the parents to the named control.
        QWidget* w = QApplication::focusWidget();
        while (w && !w->objectName().startsWith("ComboBox") &&
               !w->objectName().startsWith("PBEdit")) {
            w = w->parentWidget();
        }
        return w ? w->objectName() : QString("(none)");
    };
    QStringList forward;
    for (int i = 0; i < 24; ++i) {
        // The focus widget is asked for anew at each step, because the key has to go to the
        // control that the last Tab reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << focusedControl();
    }
    // The first Tab already leaves ComboBox1, so the list runs from ComboBox2 and ends with
    // ComboBox1 after 24 steps.
    expected.append(expected.takeFirst());
    EXPECT_EQ(forward, expected);

    QStringList backward;
    for (int i = 0; i < 24; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        backward << focusedControl();
    }
    QStringList reversed(expected.rbegin(), expected.rend());
    // Focus is back on ComboBox1, and the reversed list begins with it. Moving it to the end gives
    // PBEdit8 as the first stop and ComboBox1 as the last.
    reversed.append(reversed.takeFirst());
    EXPECT_EQ(backward, reversed);
}

TEST_F(WindowLayout, FocusStartsInTheFirstSelectorWithItsTextSelected) {
    auto* first = find<toolkit::ComboBox>("ComboBox1");
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(first->lineEdit()->selectedText(), "1");
}

TEST_F(WindowLayout, ResizingMovesNothingButTheStatusBar) {
    // Both are taken before the first resize and serve as the reference for both sizes.
    const QRect box = windowRect(find("GroupBox8"));
    const QRect combo = windowRect(find("ComboBox16"));
    window->resize(900, 700);
    // Lets pending events be handled before the positions are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(windowRect(find("GroupBox8")), box);
    EXPECT_EQ(windowRect(find("ComboBox16")), combo);
    EXPECT_EQ(windowRect(find("StatusBar1")), QRect(0, 700 - 23, 900, 23));
    window->resize(400, 300);
    QCoreApplication::processEvents();
    // The box starts at y = 352, below the edge of a window 300 px high; it must stay there and
    // not be pulled into view.
    EXPECT_EQ(windowRect(find("GroupBox8")), box);
    EXPECT_EQ(windowRect(find("StatusBar1")), QRect(0, 300 - 23, 400, 23));
}

// Assistive technology finds each control by what it is.
TEST_F(WindowLayout, AccessibleNames) {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(find("GroupBox2"));
    // The interface pointer is null when Qt has none for the widget, so the test stops before
    // using it.
    ASSERT_TRUE(box);
    // The caption is passed on unchanged, with its outer spaces.
    EXPECT_EQ(box->text(QAccessible::Name), " Скорость осаждения кадмия ");
    QAccessibleInterface* result = QAccessible::queryAccessibleInterface(find("PBEdit2"));
    ASSERT_TRUE(result);
    // The field has no caption, so its name is the text of its hint without the two leading
    // spaces.
    EXPECT_EQ(result->text(QAccessible::Name), "Результат расчета скорости осаждения покрытия");
    QAccessibleInterface* selector = QAccessible::queryAccessibleInterface(find("ComboBox3"));
    ASSERT_TRUE(selector);
    // For a selector the hint text is expected as the description and not as the name, again
    // without the leading spaces.
    EXPECT_EQ(selector->text(QAccessible::Description), "Поле выбора катодной плотности тока");
}

}  // namespace
}  // namespace coatwise::test
