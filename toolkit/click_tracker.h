#pragma once

// Decides from a window's mouse events when a ComboBox raises click().
//
// A left press is repeated when it falls on the same window part as the previous
// press (the text field, or the rest of the selector), within the double-click
// interval after it and within 3 px of it on both axes. A run of repeated presses
// counts 2, 3, 4; the next repeated one counts 1 again. Only a press counting 1
// (a plain press) arms the click; the release over the same selector raises it,
// a release elsewhere disarms it.
//
// Why at window level and not in the selector (an event filter on itself and
// its line edit): the previous press of the rule may have been on any control
// of the window or on an open list, and after a press on the drop-down button
// the release goes to the list that the press opened. The selector sees
// neither; the window sees both. The application feeds the tracker every
// window event around its dispatch (Application::dispatch).

#include <QObject>
#include <QPoint>
#include <QPointer>

class QEvent;
class QWidget;
class QWindow;

namespace toolkit {

class ComboBox;

class ClickTracker {
public:
    static constexpr int kRepeatDistance = 3;

    // A selector's click that a release has decided.
    class Due {
    public:
        // Raises it, once the release has been dispatched: after the selector's
        // own handling. Not while an error of that dispatch is held.
        void raise();

    private:
        friend class ClickTracker;
        QPointer<QObject> selector_;
    };

    // Called with every event that reaches a window, before it is dispatched.
    Due observe(QWindow* window, QEvent* event);

private:
    void press(QWidget* part, QPointF globalPos, quint64 timestamp, Qt::MouseButton button);

    QPointer<QWidget> lastPart_;
    QPointF lastPos_;
    quint64 lastTime_ = 0;
    Qt::MouseButton lastButton_ = Qt::NoButton;
    int count_ = 0;
    QPointer<ComboBox> armed_;
};

}  // namespace toolkit
