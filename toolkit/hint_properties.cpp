#include "toolkit/hint_properties.h"

#include <QVariant>
#include <QWidget>

namespace toolkit {

namespace {

bool showHintOf(const QObject* widget) {  // false when not set
    const QVariant value = widget ? widget->property(kShowHintProperty) : QVariant();
    return value.isValid() && value.toBool();
}

bool parentShowHintOf(const QObject* widget) {  // true when not set
    const QVariant value = widget ? widget->property(kParentShowHintProperty) : QVariant();
    return !value.isValid() || value.toBool();
}

}  // namespace

QString hintOf(const QObject* widget) {
    return widget ? widget->property(kHintProperty).toString() : QString();
}

bool hintsOn(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!parentShowHintOf(w) || w->isWindow() || !w->parentWidget()) return showHintOf(w);
    }
    return false;
}

QString shortHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QWidget* widget, const QString& hint) {
    widget->setProperty(kHintProperty, hint);
    widget->setAccessibleDescription(shortHint(hint).trimmed());
}

void HintHolder::setHint(const QString& hint) {
    hint_ = hint;
    // Our own pop-ups replace Qt's tooltips; screen readers still get the text,
    // without the spaces that only place it in the status bar. The layout may
    // state the description too, before or after the hint (Designer orders a
    // control's properties its own way): either way it ends the same.
    self_->setAccessibleDescription(shortHint(hint).trimmed());
}

void HintHolder::setShowHint(bool on) {
    // Choosing hints for a control is a decision of its own: it stops following
    // the parent from then on.
    showHint_ = on;
    parentShowHint_ = false;
}

void HintHolder::setParentShowHint(bool on) { parentShowHint_ = on; }

}  // namespace toolkit
