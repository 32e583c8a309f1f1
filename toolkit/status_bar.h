#pragma once

// The status line at the bottom edge of its parent, full width, with a size grip.
//
// Panel mode (SimplePanel false) shows the panels: fixed widths, the last one
// stretching to the end. Simple-text mode shows SimpleText as one line across the
// bar. A SimpleText set in panel mode is kept and shown once the mode switches.
// Setting the mode or the text it already has changes and repaints nothing.
//
// In a layout: panelWidths "50,80" and panelTexts (string list) give the panels;
// SimplePanel and SimpleText may be set too. The bar keeps itself on the bottom
// edge of its parent at the parent's full width; only its height comes from the
// layout.

#include <QList>
#include <QStatusBar>
#include <QStringList>

#include "toolkit/hint_properties.h"

class QLabel;

namespace toolkit {

class StatusBar : public QStatusBar, public HintHolder {
    Q_OBJECT
    COATWISE_HINT_PROPERTIES
    Q_PROPERTY(bool SimplePanel READ SimplePanel WRITE setSimplePanel)
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE setSimpleText)
    Q_PROPERTY(QString panelWidths READ panelWidths WRITE setPanelWidths)
    Q_PROPERTY(QStringList panelTexts READ panelTexts WRITE setPanelTexts)

public:
    explicit StatusBar(QWidget* parent = nullptr);

    bool SimplePanel() const { return simplePanel_; }
    void setSimplePanel(bool simple);
    QString SimpleText() const { return simpleText_; }
    void setSimpleText(const QString& text);

    // What a form's hint listener does with the application's hint text: a hint
    // switches to simple-text mode and shows there; no hint sets `instruction`
    // and leaves the mode as it is, so the panels stay until the first hint.
    void followHint(const QString& hint, const QString& instruction);

    struct Panel {
        int width = 50;
        QString text;
    };
    QList<Panel> panels() const { return panels_; }

    QString panelWidths() const;
    // Throws std::invalid_argument for a width that is not a whole number of
    // pixels from 0 up; the panels stay as they were.
    void setPanelWidths(const QString& widths);
    QStringList panelTexts() const;
    void setPanelTexts(const QStringList& texts);

    // What the bar shows now, for tests and accessibility.
    QWidget* panelArea() const { return panelArea_; }
    QLabel* simpleTextLine() const { return simpleLine_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuildPanels();
    void dockToParentBottom();

    bool simplePanel_ = false;
    QString simpleText_;
    QList<Panel> panels_{Panel{}};
    QWidget* panelArea_;
    QLabel* simpleLine_;
    QObject* watchedParent_ = nullptr;
};

}  // namespace toolkit
