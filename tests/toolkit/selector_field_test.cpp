// The selector's text field after long edits: what Qt's undo records held is
// given back once nothing is left to undo, and the user sees no difference.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "support.h"
#include "toolkit/control_parts.h"

namespace toolkit::test {
namespace {

class SelectorField : public FormTest {
protected:
    QLineEdit* field() const { return form->ComboBox1->lineEdit(); }

    // A long text pasted over the selected one, then typed over: about two
    // undo records per character.
    void editAtLength() {
        QApplication::clipboard()->setText(QString(toolkit::ComboBox::kMaxTextLength, u'7'));
        field()->selectAll();
        field()->paste();
        field()->selectAll();
        QTest::keyClick(form->ComboBox1, Qt::Key_1);
        QCoreApplication::processEvents();
        form->events.clear();  // the handlers' log holds every text
    }
};

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}

TEST_F(SelectorField, ALongEditLeavesNoMemoryBehindOnceItsTextIsSet) {
#if defined(__GLIBC__)
    if (sanitized()) GTEST_SKIP() << "a sanitizer's allocator keeps glibc's figures from us";
    const auto heapInUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return qint64(m.uordblks + m.hblkhd);
    };
    // Once through, so that what Qt makes once (glyphs, layouts) is made.
    editAtLength();
    form->ComboBox1->setCurrentIndex(2);
    QCoreApplication::processEvents();
    const qint64 before = heapInUse();
    for (int i = 0; i < 3; ++i) {
        editAtLength();
        form->ComboBox1->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }
    // Without the fresh field, Qt's records alone keep over 1 MiB.
    EXPECT_LT(heapInUse() - before, 256 * 1024);
#else
    GTEST_SKIP() << "reads the heap's use from glibc";
#endif
}

TEST_F(SelectorField, AFreshFieldKeepsTheTextTheSelectionAndHowItBehaves) {
    editAtLength();
    const QPointer<QLineEdit> first = field();
    form->ComboBox1->setCurrentIndex(4);
    field()->setSelection(1, -1);  // "5": the cursor at the selection's start
    QCoreApplication::processEvents();
    ASSERT_FALSE(first) << "the field that held the long edit is still there";
    EXPECT_EQ(field()->text(), "5");
    EXPECT_EQ(field()->selectedText(), "5");
    EXPECT_EQ(field()->cursorPosition(), 0);
    EXPECT_EQ(field()->maxLength(), toolkit::ComboBox::kMaxTextLength);
    EXPECT_EQ(field()->palette(), form->ComboBox1->palette());
    EXPECT_EQ(controlOf(field()), form->ComboBox1)
        << "the hints and clicks take it as the selector";
    EXPECT_FALSE(form->ComboBox1->completer());

    form->events.clear();
    QTest::keyClicks(form->ComboBox1, "12");
    EXPECT_EQ(form->events, QStringList({"ComboBox1Change 1", "ComboBox1Change 12"}));
    QTest::keyClick(form->ComboBox1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->ComboBox1->currentText(), "5") << "what is typed into it can be undone";
}

TEST_F(SelectorField, ALongEditThatCanStillBeUndoneKeepsItsField) {
    const QPointer<QLineEdit> first = field();
    editAtLength();
    ASSERT_EQ(form->ComboBox1->currentText(), "1");
    QTest::keyClick(form->ComboBox1, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(first, field());
    EXPECT_EQ(form->ComboBox1->currentText(), QString(toolkit::ComboBox::kMaxTextLength, u'7'));
}

// The text is set while an error report is open, as a handler's own code may
// do: the field may be running code of its own under the dialog, so it stays
// until the next time its text is set with no dialog open.
TEST_F(SelectorField, IsNotMadeAfreshWhileAReportIsOpen) {
    editAtLength();
    const QPointer<QLineEdit> first = field();
    bool keptUnderTheDialog = false;
    form->onComboBox2Click = [&] { throw std::runtime_error("\"x\" is an invalid float"); };
    whenErrorDialogOpens([&](toolkit::ErrorDialog& dialog) {
        form->ComboBox1->setCurrentIndex(3);
        QCoreApplication::processEvents();
        keptUnderTheDialog = first == field();
        dialog.okButton()->click();
    });
    mouse.click(form->ComboBox2, Mouse::fieldOf(form->ComboBox2));
    EXPECT_TRUE(keptUnderTheDialog);
    EXPECT_EQ(form->ComboBox1->currentText(), "4");
    form->ComboBox1->setCurrentIndex(5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(first);
    EXPECT_EQ(field()->text(), "6");
}

}  // namespace
}  // namespace toolkit::test
