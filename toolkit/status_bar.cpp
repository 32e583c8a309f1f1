/*
 * Keeps two child widgets in one status bar, a row of panel labels and a single text line, and
 * shows one of them at a time. The mode and the simple text are changed in place, while widths and
 * panel texts go into panels_ first, from which the labels are then built anew. Separately, an
 * event filter on the parent widget moves the bar whenever that parent is resized or replaced.
 */
#include "toolkit/status_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizeGrip>
#include <stdexcept>

#include "toolkit/control_parts.h"

namespace toolkit {

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent), HintHolder(this), panelArea_(new QWidget), simpleLine_(new QLabel) {
    setFocusPolicy(Qt::NoFocus);
    setSizeGripEnabled(true);
    simpleLine_->setTextFormat(Qt::PlainText);
    simpleLine_->setObjectName("SimpleText");
    panelArea_->setObjectName("Panels");
    markAsPartOfControl(panelArea_);
    markAsPartOfControl(simpleLine_);
    addWidget(panelArea_, 1);
    addWidget(simpleLine_, 1);
    // Matches the initial simplePanel_ of false: setSimplePanel(false) returns early and would not
    // hide the line.
    simpleLine_->hide();
    // The grip exists only once setSizeGripEnabled(true) has run, so the search has to follow it.
    const auto grips = findChildren<QSizeGrip*>();
    for (QSizeGrip* grip : grips) markAsPartOfControl(grip);
    rebuildPanels();
    dockToParentBottom();
}

// QStatusBar::showMessage would paint the text over the panels at once and
// clearMessage() bring them back; here a text set in panel mode is held unseen,
// and nothing returns the bar to its panels, so the simple text is a line of its own.
void StatusBar::setSimplePanel(bool simple) {
    if (simple == simplePanel_) return;
    simplePanel_ = simple;
    panelArea_->setVisible(!simple);
    simpleLine_->setVisible(simple);
}

void StatusBar::followHint(const QString& hint, const QString& instruction) {
    if (hint.isEmpty()) {
        setSimpleText(instruction);
        return;
    }
    setSimplePanel(true);
    setSimpleText(hint);
}

void StatusBar::setSimpleText(const QString& text) {
    if (text == simpleText_) return;
    simpleText_ = text;
    simpleLine_->setText(text);
}

QString StatusBar::panelWidths() const {
    QStringList widths;
    for (const Panel& panel : panels_) widths << QString::number(panel.width);
    return widths.join(u',');
}

void StatusBar::setPanelWidths(const QString& widths) {
    // Empty parts are dropped: "50,,80" gives two panels and an empty string none. All parts are
    // parsed before panels_ is touched, so a throw changes nothing.
    const QStringList parts = widths.split(u',', Qt::SkipEmptyParts);
    QList<int> pixels;
    for (const QString& part : parts) {
        bool isNumber = false;
        const int width = part.trimmed().toInt(&isNumber);
        // A panel as wide as Qt lets a widget be at the most.
        if (!isNumber || width < 0 || width > QWIDGETSIZE_MAX)
            throw std::invalid_argument(
                QStringLiteral("panelWidths takes widths in pixels separated by commas, not \"%1\"")
                    .arg(widths)
                    .toStdString());
        pixels << width;
    }
    // Panels that remain keep their texts; those cut off lose theirs.
    panels_.resize(pixels.size());
    for (qsizetype i = 0; i < pixels.size(); ++i) panels_[i].width = pixels[i];
    rebuildPanels();
}

QStringList StatusBar::panelTexts() const {
    QStringList texts;
    for (const Panel& panel : panels_) texts << panel.text;
    return texts;
}

void StatusBar::setPanelTexts(const QStringList& texts) {
    // Only ever grows the list: three texts on widths "50,80" add a third panel of the default
    // width 50, while a shorter list leaves the later panels' texts alone.
    if (texts.size() > panels_.size()) panels_.resize(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) panels_[i].text = texts[i];
    rebuildPanels();
}

void StatusBar::rebuildPanels() {
    // A widget takes no second layout, so the old one goes first. Deleting it leaves its labels
    // alive, hence their separate deletion.
    delete panelArea_->layout();
    const auto old = panelArea_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(old);
    auto* row = new QHBoxLayout(panelArea_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (qsizetype i = 0; i < panels_.size(); ++i) {
        auto* panel = new QLabel(panels_[i].text, panelArea_);
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        markAsPartOfControl(panel);
        const bool last = i + 1 == panels_.size();
        // With "50,80" the first label is fixed at 50 and the second stretches; its 80 is still
        // reported by panelWidths and applies once another panel follows.
        if (!last) panel->setFixedWidth(panels_[i].width);
        row->addWidget(panel, last ? 1 : 0);
    }
}

bool StatusBar::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) dockToParentBottom();
    return QStatusBar::event(event);
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedParent_ && event->type() == QEvent::Resize) dockToParentBottom();
    return QStatusBar::eventFilter(watched, event);
}

void StatusBar::dockToParentBottom() {
    QWidget* parent = parentWidget();
    // The filter moves along with the bar, so a former parent's resizes no longer reach it.
    if (watchedParent_ != parent) {
        if (watchedParent_) watchedParent_->removeEventFilter(this);
        watchedParent_ = parent;
        if (parent) parent->installEventFilter(this);
    }
    if (!parent || isWindow()) return;
    // In a 400 by 300 parent, a bar 20 high lands at (0, 280), 400 wide.
    setGeometry(0, parent->height() - height(), parent->width(), height());
}

}  // namespace toolkit
