/*
 * Checks the status bar's two modes, a row of panels or one simple line of text, along with its
 * place on the form and the way panels are set. The form comes fresh from the fixture, so a test
 * starts in panel mode with the layout's single panel.
 */
#include <QLabel>
#include <QTest>
#include <stdexcept>

#include "support.h"

namespace toolkit::test {
namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so a counter on the stack may
    // go before the widget it watches.
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        // Lets the event through, so the widget still paints.
        return false;
    }
};

using StatusBarTest = FormTest;

TEST_F(StatusBarTest, StartsWithItsOneEmptyPanelAcrossTheBar) {
    toolkit::StatusBar* bar = form->StatusBar1;
    EXPECT_FALSE(bar->SimplePanel());
    EXPECT_TRUE(bar->panelArea()->isVisible());
    EXPECT_FALSE(bar->simpleTextLine()->isVisible());
    ASSERT_EQ(bar->panels().size(), 1);
    EXPECT_EQ(bar->panels()[0].width, 50);
    EXPECT_EQ(bar->panels()[0].text, "");
    const auto panels = bar->panelArea()->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 1);
    // The panel's set width is 50, but the last panel stretches to the end of the bar.
    EXPECT_EQ(panels[0]->width(), bar->panelArea()->width());
    EXPECT_TRUE(bar->isSizeGripEnabled());
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
}

TEST_F(StatusBarTest, StaysOnTheBottomEdgeAtFullWidth) {
    form->resize(400, 300);
    const QRect bar = form->StatusBar1->geometry();
    EXPECT_EQ(bar, QRect(0, 300 - 23, 400, 23));
}

TEST_F(StatusBarTest, TextSetInPanelModeIsHeldAndShownOnSwitching) {
    toolkit::StatusBar* bar = form->StatusBar1;
    bar->setSimpleText("held");
    EXPECT_FALSE(bar->simpleTextLine()->isVisible());
    bar->setSimplePanel(true);
    EXPECT_TRUE(bar->simpleTextLine()->isVisible());
    EXPECT_FALSE(bar->panelArea()->isVisible());
    EXPECT_EQ(bar->simpleTextLine()->text(), "held");
}

TEST_F(StatusBarTest, SettingTheSameModeOrTextRepaintsNothing) {
    toolkit::StatusBar* bar = form->StatusBar1;
    bar->setSimplePanel(true);
    bar->setSimpleText("line");
    // Gets the repaints still pending from the set-up done before counting starts.
    QCoreApplication::processEvents();
    PaintCounter paints(bar->simpleTextLine());
    bar->setSimplePanel(true);
    bar->setSimpleText("line");
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    // The counter-check: a counter that saw nothing at all would pass the zero above.
    bar->setSimpleText("other line");
    QCoreApplication::processEvents();
    EXPECT_GT(paints.count, 0);
}

TEST_F(StatusBarTest, PanelsComeFromWidthsAndTexts) {
    toolkit::StatusBar* bar = form->StatusBar1;
    bar->setPanelWidths("40, 70,10");
    // Two texts for three panels: the third gets an empty one. The space in "40, 70" is dropped
    // when the widths are read.
    bar->setPanelTexts({"a", "b"});
    EXPECT_EQ(bar->panelWidths(), "40,70,10");
    EXPECT_EQ(bar->panelTexts(), QStringList({"a", "b", ""}));
    const auto panels = bar->panelArea()->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->width(), 40);
}

// A layout's widths that are not pixels stop it (the program reports the error
// at start, Designer keeps the property); the panels stay as they were.
TEST_F(StatusBarTest, WidthsThatAreNotPixelsAreRefusedAndThePanelsStay) {
    toolkit::StatusBar* bar = form->StatusBar1;
    bar->setPanelWidths("40,70");
    // "50,wide" starts with a good number and is still refused whole, so no panel may change
    // before the entire list has been read.
    for (const char* widths : {"50,wide", "-1", "40,,7.5", "99999999"}) {
        EXPECT_THROW(bar->setPanelWidths(widths), std::invalid_argument) << widths;
        EXPECT_EQ(bar->panelWidths(), "40,70") << widths;
    }
}

}  // namespace
}  // namespace toolkit::test
