#include "toolkit/combo_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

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
    auto* field = new QLineEdit(this);
    field->setPalette(palette());
    const QPointer<QCompleter> placeholder = new QCompleter(field);
    field->setCompleter(placeholder);
    setLineEdit(field);
    setCompleter(nullptr);  // QComboBox deletes the completer it is given up for
    delete placeholder.data();
    // Enter must not add the typed text to the list: the items are fixed.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(kMaxListRows);
    setItemDelegate(new FixedRowDelegate(this));
    // Qt's own limit for a line edit, 32767 characters, a hundred times the
    // longest number the conversion takes. Without it a pasted 10 MB is laid
    // out glyph by glyph (about 100 bytes each, 11 s and 1 GB here) and freezes
    // the window; a longer paste is cut, as edit fields do.
    lineEdit()->setMaxLength(kMaxTextLength);
    markAsPartOfControl(lineEdit());

    connect(this, &QComboBox::editTextChanged, this,
            [this] { ExceptionRelay::raise(this, &ComboBox::change); });
    connect(this, &QComboBox::activated, this,
            [this] { ExceptionRelay::raise(this, &ComboBox::select); });
}

void ComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // Qt selects only on Tab; the whole text is selected however the focus came.
    // A mouse press on the field places the cursor right after this anyway.
    lineEdit()->selectAll();
}

}  // namespace toolkit
