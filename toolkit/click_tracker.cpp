#include "toolkit/click_tracker.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>
#include <cmath>

#include "toolkit/combo_box.h"
#include "toolkit/control_parts.h"
#include "toolkit/exception_relay.h"

namespace toolkit {

namespace {

bool pointerOver(const ComboBox* combo, QPointF globalPos) {
    if (!combo->isVisible()) return false;
    const QPoint pos = globalPos.toPoint();
    // The open list may lie over the selector; the pointer is then on the list.
    if (const QWidget* popup = QApplication::activePopupWidget())
        if (popup->frameGeometry().contains(pos)) return false;
    return combo->rect().contains(combo->mapFromGlobal(pos));
}

}  // namespace

void ClickTracker::Due::raise() {
    auto* selector = qobject_cast<ComboBox*>(selector_.data());
    if (selector) ExceptionRelay::raise(selector, &ComboBox::click);
}

ClickTracker::Due ClickTracker::observe(QWindow* window, QEvent* event) {
    Due due;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return due;
    // Qt also sends a double-click event after the press it came from; the press
    // alone is counted.
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress) {
        // A press while a list is open belongs to the list (or closes it): it is
        // no press on a selector.
        QWidget* part = QApplication::activePopupWidget()
                            ? nullptr
                            : widgetAtInWindow(window, mouse->position().toPoint());
        press(part, mouse->globalPosition(), mouse->timestamp(), mouse->button());
        return due;
    }
    if (mouse->button() != Qt::LeftButton || !armed_) return due;
    ComboBox* combo = armed_;
    armed_ = nullptr;
    if (pointerOver(combo, mouse->globalPosition())) due.selector_ = combo;
    return due;
}

void ClickTracker::press(QWidget* part, QPointF globalPos, quint64 timestamp,
                         Qt::MouseButton button) {
    const auto interval =
        static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const bool repeated = count_ > 0 && part && part == lastPart_ && button == lastButton_ &&
                          timestamp >= lastTime_ && timestamp - lastTime_ <= interval &&
                          std::abs(globalPos.x() - lastPos_.x()) <= kRepeatDistance &&
                          std::abs(globalPos.y() - lastPos_.y()) <= kRepeatDistance;
    count_ = repeated && count_ < 4 ? count_ + 1 : 1;
    lastPart_ = part;
    lastPos_ = globalPos;
    lastTime_ = timestamp;
    lastButton_ = button;
    if (button == Qt::LeftButton)
        armed_ = count_ == 1 ? qobject_cast<ComboBox*>(controlOf(part)) : nullptr;
}

}  // namespace toolkit
