#include "toolkit/combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QThread>
#include <algorithm>
#include <cstdlib>

#include "toolkit/control_parts.h"
#include "toolkit/exception_relay.h"

namespace toolkit {

namespace {

class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), ComboBox::kListRowHeight};
    }
};

}  // namespace

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent), HintHolder(this), PixelFontHolder(this) {
    // setEditable(true) would give the field a completer over the list (a model
    // proxy: 0.7 million instructions per selector at start) only for us to drop
    // it; a field that comes with a completer of its own keeps QComboBox from
    // making one. The rest is what setEditable(true) does besides.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this))
        view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    useField(makeField());
    // Enter must not add the typed text to the list: the items are fixed.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(kMaxListRows);
    setItemDelegate(new FixedRowDelegate(this));

    connect(this, &QComboBox::editTextChanged, this,
            [this] { ExceptionRelay::raise(this, &ComboBox::change); });
    connect(this, &QComboBox::activated, this,
            [this] { ExceptionRelay::raise(this, &ComboBox::select); });
}

QLineEdit* ComboBox::makeField() {
    auto* field = new QLineEdit(this);
    field->setPalette(lineEdit() ? lineEdit()->palette() : palette());
    field->setCompleter(new QCompleter(field));  // dropped by useField()
    // Qt's own limit for a line edit, 32767 characters, a hundred times the
    // longest number the conversion takes. Without it a pasted 10 MB is laid
    // out glyph by glyph (about 100 bytes each, 11 s and 1 GB here) and freezes
    // the window; a longer paste is cut, as edit fields do.
    field->setMaxLength(kMaxTextLength);
    markAsPartOfControl(field);
    connect(field, &QLineEdit::textChanged, this, &ComboBox::noteEdit);
    return field;
}

void ComboBox::useField(QLineEdit* field) {
    const QPointer<QCompleter> placeholder = field->completer();
    setLineEdit(field);
    setCompleter(nullptr);  // QComboBox deletes the completer it is given up for
    delete placeholder.data();
}

// Qt's line edit keeps an undo record for every character typed, pasted or
// deleted (20 bytes each), and setting its text empties the records but keeps
// the memory they took: a 32767-character paste over another leaves about
// 2 MB with the selector for as long as the program runs, and a long day's
// use ends with every selector holding its largest edit. Once the field has
// been edited by that much and its text was set afresh, so that it has
// nothing left to undo or redo, it is replaced by a new field with the same
// text, cursor and selection, which gives that memory back.
void ComboBox::noteEdit(const QString& text) {
    edited_ += std::max<qsizetype>(1, std::abs(text.size() - shownLength_));
    shownLength_ = text.size();
    if (edited_ >= kEditsBeforeRenewal && !renewalQueued_ && !hasUndoOrRedo()) {
        renewalQueued_ = true;
        QMetaObject::invokeMethod(this, &ComboBox::renewField, Qt::QueuedConnection);
    }
}

bool ComboBox::hasUndoOrRedo() const {
    return lineEdit()->isUndoAvailable() || lineEdit()->isRedoAvailable();
}

void ComboBox::renewField() {
    renewalQueued_ = false;
    // Only from the main loop, with no dialog, list or drag under way: then no
    // code of the old field is running that its deletion could return into.
    // Otherwise the next time the text is set does it.
    if (edited_ < kEditsBeforeRenewal || hasUndoOrRedo() ||
        QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget() || QApplication::mouseButtons() != Qt::NoButton)
        return;
    QLineEdit* old = lineEdit();
    const int cursor = old->cursorPosition();
    const int selectionStart = old->selectionStart();
    const int selectionLength = old->selectionLength();
    const bool cursorAtStart = selectionLength > 0 && cursor == selectionStart;
    edited_ = 0;
    // The new field takes the text from the old one, without a change event.
    useField(makeField());
    if (selectionLength > 0) {
        // setSelection leaves the cursor at its second end.
        if (cursorAtStart)
            lineEdit()->setSelection(selectionStart + selectionLength, -selectionLength);
        else
            lineEdit()->setSelection(selectionStart, selectionLength);
    } else {
        lineEdit()->setCursorPosition(cursor);
    }
}

void ComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // Qt selects only on Tab; the whole text is selected however the focus came.
    // A mouse press on the field places the cursor right after this anyway.
    lineEdit()->selectAll();
}

}  // namespace toolkit
