#pragma once

// A caption: transparent, one line, its size following its text and font while
// its top-left corner stays where the layout put it.

#include <QLabel>

#include "toolkit/hint_properties.h"
#include "toolkit/pixel_font.h"

namespace toolkit {

class Label : public QLabel, public HintHolder, public PixelFontHolder {
    Q_OBJECT
    Q_PROPERTY(QString hint READ hint WRITE setHint)
    Q_PROPERTY(bool showHint READ showHint WRITE setShowHint)
    Q_PROPERTY(bool parentShowHint READ parentShowHint WRITE setParentShowHint)
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit Label(QWidget* parent = nullptr);

    void setText(const QString& text);  // also fits the size
    void fitToText();

protected:
    void changeEvent(QEvent* event) override;
};

}  // namespace toolkit
