#pragma once

// A control and the widgets it is made of. Sub-widgets that a control builds
// for itself (the line edit of a combo box, the labels of a status bar) are not
// controls of their own: the hint search and the press counting look through
// them to the control that owns them.

#include <QPoint>

class QWidget;
class QWindow;

namespace toolkit {

void markAsPartOfControl(QWidget* part);
// The control `widget` belongs to: itself, or the control it is a part of.
QWidget* controlOf(QWidget* widget);

// The widget of our program under `pos` in `window`: the topmost child there,
// else the window's own widget; none for a window that is not one of ours.
QWidget* widgetAtInWindow(QWindow* window, QPoint pos);

}  // namespace toolkit
