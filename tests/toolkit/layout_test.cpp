/*
 * Checks that a form built from its layout has the names, sizes, fonts, positions and handlers the
 * layout gives it, and that its controls then behave as expected. Except for FormLayout, the tests
 * get a form from the fixture that is already built and shown, and read the live widgets. The
 * literal numbers and texts mirror TLayoutForm.ui, so a change there has to be made here too.
 */
#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "support.h"

namespace toolkit::test {
namespace {

using LayoutTest = FormTest;

TEST_F(LayoutTest, RootIsTheFormAndHandlersAreBoundByName) {
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->className(), "TLayoutForm");
    EXPECT_EQ(form->windowTitle(), "  Layout test");
    EXPECT_EQ(form->size(), QSize(320, 220));
    EXPECT_EQ(startEvents, QStringList({"FormCreate", "FormShow"}));
    // Emits the signal directly, without a mouse, so only the binding by name is tested. The
    // handler records both selectors' texts, "1" and "70"; the start events are kept apart in
    // startEvents.
    emit form->ComboBox2->click();
    EXPECT_EQ(form->events, QStringList({"ComboBox2Click 1/70"}));
}

TEST_F(LayoutTest, CentresItselfOnTheScreenWhenFirstShown) {
    // Compares the frame, title bar included, with the whole screen and not with the area that
    // task bars leave free.
    EXPECT_EQ(form->frameGeometry().center(), form->screen()->geometry().center());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

TEST_F(LayoutTest, FontsTakeTheirPixelHeightsAndPassThemToChildren) {
    // pixelSize() is -1 for a font set in points, so these checks also show that the heights are
    // set in pixels.
    EXPECT_EQ(form->Label1->font().pixelSize(), 15);
    EXPECT_EQ(form->GroupBox1->font().pixelSize(), 13);
    EXPECT_EQ(form->Label2->font().pixelSize(), 13);
    EXPECT_EQ(form->ComboBox1->font().pixelSize(), 13);
    EXPECT_EQ(form->Label3->font().pixelSize(), 11);
    EXPECT_NE(form->StatusBar1->font().pixelSize(), 13);
}

TEST_F(LayoutTest, LabelsKeepTheirCornerAndFitTheirText) {
    EXPECT_EQ(form->Label1->pos(), QPoint(80, 4));
    EXPECT_EQ(form->Label1->size(), form->Label1->sizeHint());
    // Guards the line above, which would also hold for a label with next to no size.
    EXPECT_GT(form->Label1->width(), 10);
    const QSize before = form->Label2->size();
    form->Label2->setText("Dk, longer text");
    EXPECT_GT(form->Label2->width(), before.width());
    EXPECT_EQ(form->Label2->pos(), QPoint(11, 24));
    EXPECT_FALSE(form->Label2->wordWrap());
    EXPECT_FALSE(form->Label2->autoFillBackground());
}

// QLabel::setText is not virtual: code that knows the label only as a QLabel
// (Qt's own, Designer's) reaches QLabel's and not the Label's. The label still
// fits before it is drawn again, or shown.
TEST_F(LayoutTest, LabelsFitATextSetThroughQLabel) {
    // The pointer's type matters: through a QLabel* the call below binds to QLabel::setText.
    QLabel* shown = form->Label2;
    const QSize before = shown->size();
    shown->setText("Dk, a text set through QLabel");
    // The fit comes later, from the event loop, so the test keeps running events for up to five
    // seconds. For the hidden label below, show() itself does the fitting and nothing has to be
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(shown->width() > before.width(), 5000);
    EXPECT_EQ(shown->size(), shown->sizeHint());
    EXPECT_EQ(shown->pos(), QPoint(11, 24));

    QLabel* hidden = form->Label1;
    hidden->hide();
    hidden->setText("A title set while the label was hidden, longer than before");
    hidden->show();
    EXPECT_EQ(hidden->size(), hidden->sizeHint());
    EXPECT_EQ(hidden->pos(), QPoint(80, 4));
}

TEST_F(LayoutTest, GroupBoxChildrenStandAtTheirClientPositionPlusTheOffset) {
    EXPECT_EQ(form->GroupBox1->clientPosOf(form->ComboBox1), QPoint(18, 32));
    // The client position (18, 32) plus the client area's corner (2, 16) gives (20, 48) in Qt's
    // coordinates.
    EXPECT_EQ(form->ComboBox1->pos(), QPoint(20, 48));
    EXPECT_EQ(form->GroupBox1->clientArea(), QRect(2, 16, 296, 70));
    EXPECT_EQ(form->GroupBox1->title(), " Box one ");
    EXPECT_EQ(form->GroupBox1->focusPolicy(), Qt::NoFocus);
}

TEST_F(LayoutTest, SelectorsAreEditableListsWithoutCompletionOrInsertion) {
    toolkit::ComboBox* combo = form->ComboBox1;
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->completer(), nullptr);
    EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(combo->count(), 10);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), "1");
    EXPECT_EQ(combo->maxVisibleItems(), 8);
    EXPECT_EQ(combo->view()->sizeHintForRow(0), 16);
    EXPECT_EQ(combo->hint(), " Field one");
    EXPECT_TRUE(combo->showHint());
    EXPECT_FALSE(combo->parentShowHint());
    EXPECT_EQ(form->ComboBox2->hint(), "Short two|Long two");
    // ComboBox1 has its own showHint setting and so no longer follows its parent; ComboBox2 still
    // does.
    EXPECT_TRUE(form->ComboBox2->parentShowHint());
}

TEST_F(LayoutTest, FocusSelectsTheWholeTextAndTypingKeepsAnyText) {
    form->ComboBox1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form->ComboBox1->lineEdit()->selectedText(), "1");
    // Focus has selected the "1", so the first key replaces it. Return then neither adds the text
    // to the list, which stays at 10 items, nor changes it.
    QTest::keyClicks(form->ComboBox1, "2,5 and more");
    EXPECT_EQ(form->ComboBox1->currentText(), "2,5 and more");
    QTest::keyClick(form->ComboBox1, Qt::Key_Return);
    EXPECT_EQ(form->ComboBox1->count(), 10);
    EXPECT_EQ(form->ComboBox1->currentText(), "2,5 and more");

    form->PBEdit1->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(form->PBEdit1->selectedText(), "12");
    QTest::keyClicks(form->PBEdit1, "99");
    QTest::keyClick(form->PBEdit1, Qt::Key_Delete);
    EXPECT_EQ(form->PBEdit1->text(), "12");
    EXPECT_TRUE(form->PBEdit1->isReadOnly());
}

TEST_F(LayoutTest, ApplicationPropertiesIsNeverUnderThePointer) {
    auto* props = form->ApplicationProperties1;
    EXPECT_FALSE(props->isVisible());
    EXPECT_EQ(props->size(), QSize(0, 0));
    EXPECT_NE(form->childAt(0, 0), props);
    // Even an explicit show() must leave it hidden, otherwise it could be found under the pointer.
    props->show();
    EXPECT_FALSE(props->isVisible());
}

TEST_F(LayoutTest, ComponentsGoInTheReverseOrderOfTheirCreation) {
    QStringList gone;
    for (QObject* component : {static_cast<QObject*>(form->StatusBar1),
                               static_cast<QObject*>(form->ApplicationProperties1)}) {
        // The name is copied beforehand, because destroyed comes from the QObject destructor, when
        // the derived parts are already gone.
        QObject::connect(component, &QObject::destroyed,
                         [&gone, name = component->objectName()] { gone << name; });
    }
    // Destroys the form in the middle of the test so that the order can be read; `form` is null
    // from here on, also for TearDown().
    form.reset();
    EXPECT_EQ(gone, QStringList({"ApplicationProperties1", "StatusBar1"}));
}

// Looking up a component that the form lacks throws and does not return null, so a mismatch
// between class and layout shows up at the lookup.
TEST(FormLayout, MissingComponentIsNamed) {
    TNoLayoutForm form;
    EXPECT_THROW(component<toolkit::Label>(form, "Label9"), std::logic_error);
}

// Building a form runs no code from Qt Designer's plugin folders.
TEST_F(LayoutTest, NoDesignerPluginIsLoaded) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no /proc/self/maps here";
    // The kernel's list of files mapped into this process. The fixture has built a form by now, so
    // a plugin loaded for that and still mapped would be in it.
    const QByteArray mapped = maps.readAll();
    // Qt's plugin folder and this build's alike; a checkout's own path may
    // hold a folder called designer.
    EXPECT_FALSE(mapped.contains("/plugins/designer/")) << "a Designer plugin is mapped";
    EXPECT_FALSE(mapped.contains("libQt6Quick")) << "Qt Quick came in with a plugin";
}

}  // namespace
}  // namespace toolkit::test
