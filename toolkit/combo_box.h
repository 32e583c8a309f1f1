#pragma once

// The editable drop-down selector.
//
// click():  a plain left press on the selector (text field or drop-down button)
//           followed by the release over it; raised after the selector has
//           handled both, so a press on the button has opened the list by then.
//           Counted by ClickTracker from the window's mouse events; keyboard,
//           typing, focus and picking from the list never raise it.
// change(): the text changed (typing, pasting, picking an item).
// select(): an item was chosen (list pick, arrow keys), after change().

#include <QComboBox>

#include "toolkit/hint_properties.h"
#include "toolkit/pixel_font.h"

namespace toolkit {

class ComboBox : public QComboBox, public HintHolder, public PixelFontHolder {
    Q_OBJECT
    COATWISE_HINT_PROPERTIES
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)

public:
    static constexpr int kListRowHeight = 16;
    static constexpr int kMaxListRows = 8;
    static constexpr int kMaxTextLength = 32767;

    explicit ComboBox(QWidget* parent = nullptr);

signals:
    void click();
    void change();
    void select();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    // Characters typed, pasted or deleted in a field before it is made afresh
    // (see noteEdit()): about 20 KiB of undo records.
    static constexpr qsizetype kEditsBeforeRenewal = 1024;

    QLineEdit* makeField();
    void useField(QLineEdit* field);
    void noteEdit(const QString& text);
    bool hasUndoOrRedo() const;
    void renewField();

    qsizetype edited_ = 0;
    qsizetype shownLength_ = 0;
    bool renewalQueued_ = false;
};

}  // namespace toolkit
