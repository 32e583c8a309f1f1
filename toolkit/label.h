#pragma once

// A caption: transparent, one line, its size following its text and font while
// its top-left corner stays where the layout put it.
//
// QLabel::setText is not virtual and tells the label nothing, so the size is
// kept in step from two sides: setText called on a Label fits at once; a
// text set through a QLabel* (Qt's own code, Designer's property editor, a
// QLabel list) is found at the label's next show or paint, before it is drawn.

#include <QLabel>
#include <QString>

#include "toolkit/hint_properties.h"
#include "toolkit/pixel_font.h"

namespace toolkit {

class Label : public QLabel, public HintHolder, public PixelFontHolder {
    Q_OBJECT
    COATWISE_HINT_PROPERTIES
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit Label(QWidget* parent = nullptr);

    void setText(const QString& text);  // QLabel's, then fits the size at once
    void fitToText();
    // From now on the label keeps the size it is given. For Designer's form
    // editor, which shows and saves the layout as stored: fitted there, the
    // labels' sizes would follow the fonts of whichever machine runs Designer,
    // and every save would rewrite them.
    void keepGivenSize() { fits_ = false; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString fittedText_;  // the text the size was last fitted to
    bool fits_ = true;
};

}  // namespace toolkit
