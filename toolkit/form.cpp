#include "toolkit/form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <vector>

#include "toolkit/exception_relay.h"
#include "toolkit/icon_file.h"
#include "toolkit/label.h"

namespace toolkit {

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window), HintHolder(this) {}

Form::~Form() {
    // Components go in the reverse order of their creation, so that the
    // application-properties component (created late) stops hint calls into the
    // form before the controls those calls use are gone.
    // A child may take a sibling with it, so each is looked at through a guard.
    std::vector<QPointer<QObject>> kids;
    for (QObject* kid : children())
        if (kid->isWidgetType()) kids.emplace_back(kid);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) delete it->data();
}

QString Form::className() const {
    const QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

void Form::layoutBuilt() {
    // Labels fit their texts as the texts come, after the fonts; this fits
    // the ones that the layout gives no text, in the fonts they ended with.
    const auto labels = findChildren<Label*>();
    for (Label* label : labels) label->fitToText();
    ExceptionRelay::raise(this, &Form::created);
}

void Form::setMaximizable(bool on) {
    maximizable_ = on;
    // Only a window has a title bar. Designer's form editor holds the form as
    // a child, which new window flags would hide.
    if (!isWindow()) return;
    // Without CustomizeWindowHint the platform picks the title bar's buttons itself.
    if (!on) {
        setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
    }
    setWindowFlag(Qt::WindowMaximizeButtonHint, on);
}

void Form::setIcon(const QString& path) {
    setWindowIcon(iconFromFile(path));
    icon_ = path;
}

void Form::setVisible(bool visible) {
    // Placed while still hidden, so that the platform window first appears
    // where it stays. Moved from showEvent, Qt 6.8 (unlike 6.4) keeps the
    // widget's old position and puts the window back there as it maps it.
    // Only a form that is a window of its own: inside Designer's form editor
    // the form is a child, where the layout's position stands as stored.
    if (visible && isWindow() && !shownBefore_ && !isVisible() &&
        position_ == QLatin1String("screenCenter")) {
        create();  // the platform's frame, where it knows it before mapping
        placeOnPrimaryScreen();
    }
    QWidget::setVisible(visible);
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // restored from minimised: not a new show
    shownBefore_ = true;
    ExceptionRelay::raise(this, &Form::shown);
}

// A main window opens on the main monitor, wherever the layout was designed to
// stand. One larger than the screen's free area still keeps its title bar on the
// screen, where the mouse can grab it and move the window.
void Form::placeOnPrimaryScreen() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    QRect frame = frameGeometry();
    frame.moveCenter(primary->geometry().center());
    const QRect free = primary->availableGeometry();
    if (frame.width() > free.width() || frame.height() > free.height()) {
        frame.moveLeft(std::max(frame.left(), free.left()));
        frame.moveTop(std::max(frame.top(), free.top()));
    }
    move(frame.topLeft());
}

void Form::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) ExceptionRelay::raise(this, &Form::closed);
}

}  // namespace toolkit
