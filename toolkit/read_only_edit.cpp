/*
 * Refuses typing but still takes focus by Tab or click, selecting the whole text after QLineEdit's
 * own focus handling.
 */
#include "toolkit/read_only_edit.h"

#include <QFocusEvent>

namespace toolkit {

ReadOnlyEdit::ReadOnlyEdit(QWidget* parent) : QLineEdit(parent), HintHolder(this), PixelFontHolder(this) {
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ReadOnlyEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    selectAll();
}

}  // namespace toolkit
