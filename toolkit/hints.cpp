#include "toolkit/hints.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "toolkit/control_parts.h"
#include "toolkit/exception_relay.h"
#include "toolkit/hint_properties.h"

namespace toolkit {

namespace {

// Stops at the first widget with hints on, even if its hint is empty; popupTextOf() instead climbs
// past empty hints.
QWidget* hintControlOf(QWidget* control) {
    for (QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (hintsOn(w)) return w;
    return nullptr;
}

// The pop-up text of a control: its own hint, else that of its nearest parent with one.
QString popupTextOf(QWidget* control) {
    // The switch is checked for the control alone; a parent that supplies the text is not asked
    // whether its own hints are on.
    if (!control || !hintsOn(control)) return {};
    for (QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QString hint = hintOf(w);
        if (!hint.isEmpty()) return shortHint(hint);
    }
    return {};
}

bool blockedByModal(const QWindow* window) {
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [window](const QWidget* w) {
        // A modal dialog does not block its own window, so leaving the dialog itself still clears
        // the hint.
        return w->isModal() && w->isVisible() && w->windowHandle() != window;
    });
}

bool mouseHeldOrGrabbed() {
    return QGuiApplication::mouseButtons() != Qt::NoButton || QWidget::mouseGrabber() ||
           QApplication::activePopupWidget();
}

}  // namespace

Hints::Hints(QObject* parent) : QObject(parent), popup_(new QLabel) {
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(kHintPause);
    hideTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, &Hints::showPopup);
    connect(&hideTimer_, &QTimer::timeout, this, &Hints::timeOut);

    popup_->setObjectName("HintWindow");
    // The pop-up lets input through, so it cannot take the mouse from the window it covers.
    popup_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    popup_->setAttribute(Qt::WA_TransparentForMouseEvents);
    popup_->setAttribute(Qt::WA_ShowWithoutActivating);
    popup_->setPalette(QToolTip::palette());
    popup_->setFont(QToolTip::font());
    popup_->setAutoFillBackground(true);
    popup_->setFrameStyle(QFrame::Box | QFrame::Plain);
    popup_->setMargin(2);
    popup_->setTextFormat(Qt::PlainText);
    current_ = this;
}

Hints::~Hints() {
    // A Hints created later has already taken over current_, and must keep it.
    if (current_ == this) current_ = nullptr;
    delete popup_;
}

int Hints::addListener(Listener listener) {
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
}

void Hints::removeListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

bool Hints::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::StatusTip) return true;
    // Qt delivers a mouse event to the window and then to widgets; taking only windows avoids
    // handling it twice.
    if (watched->isWindowType()) observe(static_cast<QWindow*>(watched), event);
    return false;
}

void Hints::observe(QWindow* window, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            hidePopup();
            showTimer_.stop();
            return;
        case QEvent::Leave:
            // Qt tells a window that a modal one of ours blocks that the
            // pointer left it, although it never moved: the hint stays.
            if (QApplication::activePopupWidget() || blockedByModal(window)) return;
            followMouseControl(nullptr);
            followPointerForPopup(nullptr);
            return;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            break;
        default:
            return;
    }
    const bool isMove = event->type() == QEvent::MouseMove;
    if (!isMove) {
        hidePopup();
        showTimer_.stop();
    }
    // The open list has the mouse; the hint stays as it was.
    if (QApplication::activePopupWidget()) return;

    // The event types left by the switch are mouse and wheel events, both of which derive from
    // QSinglePointEvent.
    auto* pointer = static_cast<QSinglePointEvent*>(event);
    lastGlobalPos_ = pointer->globalPosition().toPoint();
    QWidget* found = QWidget::mouseGrabber();
    // A press looks under the pointer afresh, since it decides pressed_. On release, buttons()
    // holds only those still down, so letting go of the last one also returns to the widget under
    // the pointer.
    if (!found && pointer->buttons() != Qt::NoButton && event->type() != QEvent::MouseButtonPress)
        found = pressed_;  // the pressed widget keeps the mouse while a button is held
    if (!found) found = controlOf(widgetAtInWindow(window, pointer->position().toPoint()));
    if (event->type() == QEvent::MouseButtonPress) pressed_ = found;
    followMouseControl(found);
    if (isMove) {
        if (mouseHeldOrGrabbed())
            showTimer_.stop();
        else
            followPointerForPopup(found);
    }
}

void Hints::followMouseControl(QWidget* found) {
    if (found == mouseControl_) return;
    mouseControl_ = found;
    QWidget* hintControl = hintControlOf(found);
    setText(hintControl ? longHint(hintOf(hintControl)) : QString());
}

void Hints::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // A listener may remove itself (or another) while being called.
    const auto listeners = listeners_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        ExceptionRelay::guarded(it->listener);
}

void Hints::followPointerForPopup(QWidget* control) {
    if (popupTextOf(control).isEmpty()) {
        hidePopup();
        showTimer_.stop();
        popupControl_ = nullptr;
        timedOutOn_ = nullptr;
        return;
    }
    if (control != popupControl_) {
        const bool replacing = popupVisible();
        // Must be set before showPopup(), which takes its text from popupControl_.
        popupControl_ = control;
        timedOutOn_ = nullptr;
        if (replacing)
            showPopup();
        else
            showTimer_.start();
        return;
    }
    // Moves within the control do not prolong a visible pop-up, as its hide timer is left running.
    if (popupVisible() || timedOutOn_ == control) return;
    showTimer_.start();
}

void Hints::timeOut() {
    hidePopup();
    timedOutOn_ = popupControl_;
}

bool Hints::popupVisible() const { return popup_->isVisible(); }

QString Hints::popupText() const { return popupVisible() ? popup_->text() : QString(); }

// Counts bytes, not characters: "Save" gives 2500 + 200 * 4 = 3300 ms, while a single "é" takes
// two bytes and gives 2900 ms.
int Hints::hidePauseFor(const QString& text) {
    // A timer takes an int of milliseconds; a hint of ten megabytes would not fit.
    const qint64 pause = kHintHidePause + qint64{kHidePausePerByte} * text.toUtf8().size();
    return static_cast<int>(std::min<qint64>(pause, std::numeric_limits<int>::max()));
}

void Hints::showPopup() {
    showTimer_.stop();
    // Read only now, so a hint changed during the wait shows its new text, and a control destroyed
    // meanwhile yields none.
    const QString text = popupTextOf(popupControl_);
    if (text.isEmpty() || mouseHeldOrGrabbed()) return;
    popup_->setText(text);
    popup_->adjustSize();
    // Below the pointer, clear of the cursor's shape.
    popup_->move(lastGlobalPos_ + QPoint(0, 20));
    popup_->show();
    popup_->raise();
    hideTimer_.start(hidePauseFor(text));
}

void Hints::hidePopup() {
    // Without this, a pending time-out would later mark the control as timed out and keep its
    // pop-up from returning after a mere click or key.
    hideTimer_.stop();
    popup_->hide();
}

}  // namespace toolkit
