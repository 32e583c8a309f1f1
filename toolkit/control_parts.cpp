/*
 * Tags a control's inner widgets with a dynamic property, which controlOf() reads while climbing
 * parents to the owner. widgetAtInWindow() can return such an inner widget.
 */
#include "toolkit/control_parts.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace toolkit {

namespace {

constexpr char kPartProperty[] = "toolkitPartOfControl";

QWidget* widgetOfWindow(QWindow* window) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows)
        if (widget->windowHandle() == window) return widget;
    return nullptr;
}

}  // namespace

void markAsPartOfControl(QWidget* part) { part->setProperty(kPartProperty, true); }

QWidget* controlOf(QWidget* widget) {
    // A window ends the climb even if it is marked, so the result stays within the window that
    // holds `widget`.
    while (widget && !widget->isWindow() && widget->property(kPartProperty).toBool())
        widget = widget->parentWidget();
    return widget;
}

QWidget* widgetAtInWindow(QWindow* window, QPoint pos) {
    QWidget* top = widgetOfWindow(window);
    if (!top) return nullptr;
    QWidget* child = top->childAt(pos);
    return child ? child : top;
}

}  // namespace toolkit
