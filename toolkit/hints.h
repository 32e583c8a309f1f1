#pragma once

// The application's hint text and pop-up hints, following the pointer.
//
// Hint text: on every mouse event that reaches a window, the mouse control is the
// widget holding the mouse (grab, or the widget pressed while a button is held),
// else the topmost control under the pointer; leaving the window finds none.
// Only a change of mouse control reads the hint again: the text after the first
// "|" of the nearest widget with hints on. Listeners run, last registered first,
// only when the text changes. While a drop-down list is open nothing changes.
//
// Pop-ups: shown after kHintPause ms of rest on a control with a hint (each move
// restarts the wait), for kHintHidePause + kHidePausePerByte per UTF-8 byte ms.
// Hidden by any button, key or wheel, by moving to a place without a hint, and
// replaced at once when the pointer moves straight onto another control with one.
// After a time-out the pop-up does not return while the pointer stays on the
// control. None while a button is held or the mouse is grabbed.
//
// It watches the application's events through an event filter on the
// application object, and stands in for three mechanisms of Qt's whose rules
// differ from the program's:
// - statusTip and QStatusTipEvent: Qt sends a widget's status tip on Enter and
//   an empty one on Leave, so the text would change with a held button, under
//   an open list and when a modal dialog blocks the window, where it must stay.
// - QToolTip with the style hints SH_ToolTip_WakeUpDelay and
//   SH_ToolTip_FallAsleepDelay: Qt's pop-up waits 700 ms, stays 10 s whatever
//   the text's length and comes back at the next move after timing out.
// - signals for the listeners: Qt calls slots in the order they were
//   connected, and the listeners are called last registered first.
// Qt's ToolTip and StatusTip events are therefore swallowed here.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

class QEvent;
class QLabel;
class QWidget;
class QWindow;

namespace toolkit {

namespace test {
class HintTimers;
}  // namespace test

class Hints : public QObject {
    Q_OBJECT
public:
    static constexpr int kHintPause = 500;
    static constexpr int kHintHidePause = 2500;
    static constexpr int kHidePausePerByte = 200;

    explicit Hints(QObject* parent = nullptr);
    ~Hints() override;

    // The application's hint machine, while there is one: components that
    // listen for hint changes find it here.
    static Hints* current() { return current_; }

    QString text() const { return text_; }
    QWidget* mouseControl() const { return mouseControl_; }

    using Listener = std::function<void()>;
    int addListener(Listener listener);  // returns an id for removeListener
    void removeListener(int id);

    // Called with every event that reaches a window, before it is dispatched.
    void observe(QWindow* window, QEvent* event);

    // Installed on the application object: observes the windows' events and
    // swallows Qt's tool tips and status tips.
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool popupVisible() const;
    QString popupText() const;
    static int hidePauseFor(const QString& text);

private:
    // The tests fire the pop-up's two waits instead of waiting for them.
    friend class test::HintTimers;

    void followMouseControl(QWidget* found);
    void setText(const QString& text);
    void followPointerForPopup(QWidget* control);
    void showPopup();
    void hidePopup();
    void timeOut();  // the pop-up's time is up: hidden, and not shown again on this control

    static inline Hints* current_ = nullptr;

    QString text_;
    QPointer<QWidget> mouseControl_;
    QPointer<QWidget> pressed_;
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;

    QTimer showTimer_;
    QTimer hideTimer_;
    QLabel* popup_;
    QPointer<QWidget> popupControl_;
    QPointer<QWidget> timedOutOn_;
    QPoint lastGlobalPos_;
};

}  // namespace toolkit
