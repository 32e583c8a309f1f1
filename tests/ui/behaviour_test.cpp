// What the window does with the user's clicks, picks, typing and pointer.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "rates/number_text.h"
#include "test_locale.h"
#include "toolkit/application.h"
#include "toolkit/combo_box.h"
#include "toolkit/error_dialog.h"
#include "toolkit/hints.h"
#include "toolkit/read_only_edit.h"
#include "toolkit/status_bar.h"
#include "window_test_support.h"

namespace coatwise::test {
namespace {

using toolkit::test::Mouse;

class WindowBehaviour : public WindowTest {
protected:
    toolkit::ComboBox* selector(int n) const {
        return find<toolkit::ComboBox>(QString("ComboBox%1").arg(n));
    }
    toolkit::ReadOnlyEdit* result(int n) const {
        return find<toolkit::ReadOnlyEdit>(QString("PBEdit%1").arg(n));
    }
    QStringList resultTexts() const {
        QStringList texts;
        for (int m = 1; m <= 8; ++m) texts << result(m)->text();
        return texts;
    }
    // At a person's pace: a press soon after the last one would be a double press.
    void clickField(toolkit::ComboBox* combo) {
        mouse.wait(1000);
        mouse.click(combo, Mouse::fieldOf(combo));
    }
    void type(toolkit::ComboBox* combo, const QString& text) {
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
    }
};

TEST_F(WindowBehaviour, StartShowsTheStoredResultsAndAnEmptyPanel) {
    const char* start[] = {"12", "9,1", "10,5", "3,1", "10,7", "10,6", "6,1", "3,4"};
    for (int m = 0; m < 8; ++m) EXPECT_EQ(result(m + 1)->text(), start[m]);
    EXPECT_FALSE(window->statusBar()->SimplePanel());
}

// Every selector's click looks up its own metal's pair and touches nothing else.
struct SelectorClick {
    const char* name;
    int selector;            // the one clicked
    const char* density;     // typed into the metal's density selector, unless null
    const char* efficiency;  // typed into its efficiency selector, unless null
    const char* rate;
};
void PrintTo(const SelectorClick& c, std::ostream* out) { *out << c.name; }

class SelectorClicks : public WindowBehaviour,
                       public ::testing::WithParamInterface<SelectorClick> {};

TEST_P(SelectorClicks, ShowTheRateOfTheirOwnMetalOnly) {
    const SelectorClick& c = GetParam();
    const int metal = (c.selector + 1) / 2;
    QStringList before = resultTexts();
    if (c.density) type(selector(2 * metal - 1), c.density);
    if (c.efficiency) type(selector(2 * metal), c.efficiency);
    EXPECT_EQ(result(metal)->text(), before[metal - 1]) << "typing alone runs nothing";
    clickField(selector(c.selector));
    before[metal - 1] = c.rate;
    EXPECT_EQ(resultTexts(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Window, SelectorClicks,
    ::testing::Values(
        SelectorClick{"ZincDensity", 1, "5", nullptr, "60"},
        SelectorClick{"ZincEfficiency", 2, "5", "100", "86"},
        SelectorClick{"CadmiumDensity", 3, "10,0", nullptr, "182"},
        SelectorClick{"CadmiumEfficiency", 4, "10,0", "100", "242"},
        SelectorClick{"CopperDensity", 5, nullptr, "85", "11,2"},
        SelectorClick{"CopperEfficiencyWithAnUnlistedDensity", 6, "20", "85", "224"},
        SelectorClick{"NickelDensityOfAPairWithoutEntryShowsTheDash", 7, "1,1", nullptr, "\u2014"},
        SelectorClick{"NickelEfficiencyOfItsOwnEntry", 8, "1,1", "50,6", "3"},
        SelectorClick{"IronDensity", 9, "50", nullptr, "535"},
        SelectorClick{"IronEfficiency", 10, "50", "98", "655"},
        SelectorClick{"TinDensity", 11, "0,5", nullptr, "10,6"},
        SelectorClick{"TinEfficiencyOffItsColumnsProgression", 12, "0,5", "85", "2,8"},
        SelectorClick{"ChromiumDensity", 13, nullptr, "22", "10,4"},
        SelectorClick{"ChromiumEfficiency", 14, "100", "22", "104"},
        SelectorClick{"SilverDensity", 15, nullptr, "98", "3,6"},
        SelectorClick{"SilverEfficiency", 16, "1,0", "98", "37,5"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(WindowBehaviour, PickingFromTheListRunsNoLookupUntilTheNextClick) {
    auto* density = selector(1);
    density->showPopup();
    QTest::keyClick(density->view(), Qt::Key_Down);
    QTest::keyClick(density->view(), Qt::Key_Down);
    QTest::keyClick(density->view(), Qt::Key_Down);
    QTest::keyClick(density->view(), Qt::Key_Down);
    QTest::keyClick(density->view(), Qt::Key_Return);
    EXPECT_EQ(density->currentText(), "5");
    EXPECT_EQ(result(1)->text(), "12");
    QTest::keyClick(density, Qt::Key_Down);  // arrow keys on the closed list
    EXPECT_EQ(density->currentText(), "6");
    EXPECT_EQ(result(1)->text(), "12");
    clickField(selector(2));
    EXPECT_EQ(result(1)->text(), "72");
}

TEST_F(WindowBehaviour, ClickOnTheDropDownButtonUsesTheTextsShownThenOpensTheList) {
    type(selector(2), "90");
    auto* efficiency = selector(2);
    mouse.press(efficiency, Mouse::buttonOf(efficiency));
    mouse.release(efficiency, Mouse::buttonOf(efficiency));
    EXPECT_EQ(result(1)->text(), "15,5");
    EXPECT_TRUE(efficiency->view()->isVisible());
    efficiency->hidePopup();
}

TEST_F(WindowBehaviour, APairWithNoEntryShowsTheDash) {
    type(selector(7), "1,1");
    type(selector(8), "50");
    clickField(selector(8));
    EXPECT_EQ(result(4)->text(), "\u2014");
    type(selector(8), "60");
    clickField(selector(7));
    EXPECT_EQ(result(4)->text(), "7,4");
}

TEST_F(WindowBehaviour, KeyboardAloneNeverRunsALookup) {
    auto* density = selector(1);
    density->setFocus();
    type(density, "3");
    QTest::keyClick(density, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(result(1)->text(), "12");
}

TEST_F(WindowBehaviour, ResultFieldsAreReadOnlyButCopyable) {
    auto* field = result(2);
    field->setFocus();
    EXPECT_EQ(field->selectedText(), "9,1") << "whole text selected on focus";
    QTest::keyClicks(field, "77");
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "9,1");
}

// The conversion error reaches the application's report; after OK the window
// goes on with every text as it was, and the next failure is reported again.
TEST_F(WindowBehaviour, ANonNumericTextIsReportedAndChangesNothing) {
    type(selector(3), "abc");
    QStringList reports;
    for (int attempt = 0; attempt < 2; ++attempt) {
        toolkit::test::whenErrorDialogOpens([&](toolkit::ErrorDialog& dialog) {
            reports << dialog.windowTitle() + "|" + dialog.text();
            dialog.okButton()->click();
        });
        clickField(selector(4));
    }
    const QString expected =
        "Coatwise|\"abc\" is an invalid float.\r\n\r\nPress OK to ignore and risk data "
        "corruption.\r\nPress Cancel to kill the program.";
    EXPECT_EQ(reports, QStringList({expected, expected}));
    EXPECT_EQ(result(2)->text(), "9,1");
    EXPECT_EQ(selector(3)->currentText(), "abc");
    type(selector(3), "2,0");
    clickField(selector(3));
    EXPECT_EQ(result(2)->text(), "36,4") << "the window works after OK";
}

// The status line follows the hint of the control under the pointer, from
// the empty panel on, and ShowHint runs only when the hint text changes.
TEST_F(WindowBehaviour, StatusBarFollowsTheHints) {
    auto* bar = window->statusBar();
    int calls = 0;
    const int listener = toolkit::Application::instance()->hints().addListener([&] { ++calls; });

    mouse.move(find("Label1"));
    EXPECT_EQ(calls, 0) << "a label without hint keeps the hint text empty";
    EXPECT_FALSE(bar->SimplePanel());

    auto* cadmium = selector(3);
    mouse.move(cadmium, {5, 5});
    mouse.move(cadmium, {10, 8});
    mouse.move(cadmium, Mouse::fieldOf(cadmium));
    EXPECT_EQ(calls, 1) << "moves within one control";
    EXPECT_TRUE(bar->SimplePanel());
    EXPECT_EQ(bar->SimpleText(), "  Поле выбора катодной плотности тока");

    mouse.move(find("GroupBox2"), {150, 10});
    EXPECT_EQ(bar->SimpleText(), instructionText);
    mouse.move(result(2));
    EXPECT_EQ(bar->SimpleText(), "  Результат расчета скорости осаждения покрытия");
    mouse.move(bar, {100, 10});
    EXPECT_EQ(bar->SimpleText(), instructionText);
    EXPECT_TRUE(bar->SimplePanel()) << "never back to the panel";
    EXPECT_EQ(instructionText.size(), 106);
    EXPECT_EQ(instructionText.toUtf8().size(), 196);
    toolkit::Application::instance()->hints().removeListener(listener);
}

// On a locale whose decimal separator is a point the window offers its numbers
// with a point, and every pair it offers finds its rate.
TEST_F(WindowBehaviour, PointLocaleShowsAndFindsEveryListPair) {
    COATWISE_SKIP_WITHOUT_LOCALE("en_US.UTF-8");
    switchLocale("en_US.UTF-8");
    EXPECT_EQ(selector(3)->currentText(), "0.5");
    EXPECT_EQ(selector(3)->itemText(9), "10.0");
    EXPECT_EQ(result(2)->text(), "9.1");
    int found = 0;
    for (int m = 0; m < 8; ++m) {
        auto* density = selector(2 * m + 1);
        auto* efficiency = selector(2 * m + 2);
        for (int d = 0; d < density->count(); ++d) {
            for (int e = 0; e < efficiency->count(); ++e) {
                density->setCurrentIndex(d);
                efficiency->setCurrentIndex(e);
                result(m + 1)->setText("");
                clickField(efficiency);
                const QString shown = result(m + 1)->text();
                ASSERT_FALSE(shown.isEmpty()) << "error or no click for " << m;
                if (shown != "\u2014") ++found;
                EXPECT_FALSE(shown.contains(',')) << shown.toStdString();
            }
        }
    }
    EXPECT_EQ(found, 357 - 2);  // every list pair but the two nickel pairs without an entry

    switchLocale("ru_RU.UTF-8");
    EXPECT_EQ(selector(3)->itemText(0), "0,5") << "and back";
}

// Only list items and start results follow the separator: a text the user
// typed over the current item stays as typed.
TEST_F(WindowBehaviour, TypedTextStaysWhenTheRegionalSettingsChange) {
    COATWISE_SKIP_WITHOUT_LOCALE("en_US.UTF-8");
    type(selector(3), "7,5");
    switchLocale("en_US.UTF-8");
    EXPECT_EQ(selector(3)->currentText(), "7,5");
    EXPECT_EQ(selector(3)->itemText(0), "0.5");
    EXPECT_EQ(selector(4)->currentText(), "75") << "a picked item follows its item";
}

// Locales whose separators are not one ASCII byte: the failed setting takes
// its default, and the window offers and writes only numbers it can read.
struct SeparatorLocale {
    const char* locale;
    const char* cadmiumStart;  // the first density item, as the window shows it
    const char* rate;          // zinc 1 A/dm² at 75 %
};
void PrintTo(const SeparatorLocale& c, std::ostream* out) { *out << c.locale; }

class MultiByteSeparators : public WindowBehaviour,
                            public ::testing::WithParamInterface<SeparatorLocale> {};

TEST_P(MultiByteSeparators, KeepTheWindowUsable) {
    COATWISE_SKIP_WITHOUT_LOCALE(GetParam().locale);
    switchLocale(GetParam().locale);
    EXPECT_EQ(selector(3)->currentText(), GetParam().cadmiumStart);
    clickField(selector(3));
    EXPECT_EQ(result(2)->text(), GetParam().cadmiumStart == QString("0,5") ? "9,1" : "9.1");
    selector(2)->setCurrentIndex(1);
    clickField(selector(1));
    const QString shown = result(1)->text();
    EXPECT_EQ(shown, GetParam().rate);
    EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
}

INSTANTIATE_TEST_SUITE_P(
    Window, MultiByteSeparators,
    ::testing::Values(SeparatorLocale{"ps_AF.UTF-8", "0.5", "12.9"},   // U+066B, U+066C
                      SeparatorLocale{"fr_FR.UTF-8", "0,5", "12,9"},   // ',', U+202F
                      SeparatorLocale{"de_CH.UTF-8", "0.5", "12.9"}),  // '.', U+2019
    [](const auto& c) { return std::string(c.param.locale).substr(0, 5); });

// A paste far beyond any number is cut at the field's limit, as edit fields do,
// and the click reports it like any other text that is not a number.
TEST_F(WindowBehaviour, AHugePasteIsCutAndReported) {
    QApplication::clipboard()->setText(QString(1'000'000, u'7') + u'x');
    selector(1)->lineEdit()->selectAll();
    selector(1)->lineEdit()->paste();
    EXPECT_EQ(selector(1)->currentText().size(), toolkit::ComboBox::kMaxTextLength);
    QString reported;
    toolkit::test::whenErrorDialogOpens([&](toolkit::ErrorDialog& dialog) {
        reported = dialog.text();
        dialog.okButton()->click();
    });
    clickField(selector(1));
    EXPECT_TRUE(reported.startsWith('"' + QString(32767, u'7') + "\" is an invalid float."))
        << "the message keeps the whole text";
    EXPECT_EQ(result(1)->text(), "12");
}

}  // namespace
}  // namespace coatwise::test
