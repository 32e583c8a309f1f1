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

void Label::fitToText() {
    if (!fits_) return;
    resize(sizeHint());
    fittedText_ = text();
}

bool Label::event(QEvent* event) {
    // A text set through QLabel::setText, which does not reach this class,
    // shows here first: a shown label is repainted for it, a hidden one is
    // shown before anyone sees it. Fitted before QLabel draws, the label is
    // never drawn cut to its old size; the resize repaints the new area.
    if ((event->type() == QEvent::Paint || event->type() == QEvent::Show) &&
        text() != fittedText_)
        fitToText();
    return QLabel::event(event);
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // While a layout is built the texts come after the fonts: measuring an empty
    // label in a font it is about to leave would load that font for nothing.
    // The form fits every label once its layout is built (Form::layoutBuilt).
    if (event->type() == QEvent::FontChange &&
        (!text().isEmpty() || testAttribute(Qt::WA_WState_Polished)))
        fitToText();
}

}  // namespace toolkit
