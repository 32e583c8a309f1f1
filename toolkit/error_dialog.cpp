#include "toolkit/error_dialog.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>

#include "toolkit/error_text.h"

namespace toolkit {

namespace {

// What the dialog shows of `text`: its lines shortened, and a place to wrap
// every so often in a run without spaces (a pasted text has none), which the
// label would otherwise keep on one line as wide as itself.
QString shownText(const QString& text) {
    constexpr qsizetype kLongestRun = 30;
    const QString lines =
        shortenedLines(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QString shown;
    shown.reserve(lines.size() + lines.size() / kLongestRun);
    qsizetype run = 0;
    for (const QChar c : lines) {
        run = c.isSpace() ? 0 : run + 1;
        // Not inside a surrogate pair.
        if (run > kLongestRun && !c.isLowSurrogate()) {
            shown += QChar(0x200B);  // zero width space: a line break opportunity
            run = 1;
        }
        shown += c;
    }
    return shown;
}

// The style's error icon, asked for once and kept on the style, so that it
// goes with it. Qt 6.8 keeps the pixmap that a QIcon draws in the global
// pixmap cache under a key of that QIcon's own, and the style makes a new
// QIcon each time it is asked: a dialog made anew for every report would
// leave one more pixmap there each time (about 12 KiB), never to be looked up
// again, until the cache is full at 10 MB. One icon draws from one entry.
QIcon errorIcon(QStyle* style) {
    static constexpr char kKept[] = "coatwiseErrorIcon";
    QVariant kept = style->property(kKept);
    if (!kept.canConvert<QIcon>()) {
        kept = QVariant::fromValue(style->standardIcon(QStyle::SP_MessageBoxCritical));
        style->setProperty(kKept, kept);
    }
    return kept.value<QIcon>();
}

}  // namespace

ErrorDialog::ErrorDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent), text_(text) {
    setObjectName(kObjectName);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);

    auto* icon = new QLabel(this);
    icon->setObjectName("ErrorIcon");
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(errorIcon(style()).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);

    const QString shown = shownText(text);
    auto* message = new QLabel(shown);
    message->setObjectName("ErrorText");
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->setWordWrap(true);
    // The dialog fits on the screen it is shown on, whatever the message.
    const QScreen* where = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (where) {
        const QRect area = where->availableGeometry();
        message->setMaximumWidth(std::max(area.width() * 2 / 3 - side, 200));
        message->setMaximumHeight(std::max(area.height() * 2 / 3, 100));
    }
    // As in a system message box, a line that fits stays one line: a wrapping
    // label on its own picks a narrow width and breaks even short sentences.
    const QFontMetrics metrics(message->font());
    int widest = 0;
    for (const QStringView line : QStringView(shown).split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line.toString()));
    message->setMinimumWidth(std::min(widest + 1, message->maximumWidth()));

    // Placed by hand rather than by a QDialogButtonBox: some platform styles put
    // Cancel first, and the order here is fixed.
    ok_ = new QPushButton(QStringLiteral("&OK"));
    ok_->setObjectName("OkButton");
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setObjectName("CancelButton");
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(message, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok_->setFocus();
}

void ErrorDialog::keyPressEvent(QKeyEvent* event) {
    // As system message boxes do: Ctrl+C puts the whole report on the
    // clipboard, for the user to paste into a note to whoever supports them.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(text_);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace toolkit
