#include "toolkit/label.h"

#include <QEvent>

namespace toolkit {

Label::Label(QWidget* parent) : QLabel(parent), HintHolder(this), PixelFontHolder(this) {
    setAutoFillBackground(false);
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

void Label::setText(const QString& text) {
    QLabel::setText(text);
    fitToText();
}

void Label::fitToText() { resize(sizeHint()); }

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitToText();
}

}  // namespace toolkit
