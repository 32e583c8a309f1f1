#pragma once

// A single-line edit whose text the user can select and copy but not change.

#include <QLineEdit>

#include "toolkit/hint_properties.h"
#include "toolkit/pixel_font.h"

namespace toolkit {

class ReadOnlyEdit : public QLineEdit, public HintHolder, public PixelFontHolder {
    Q_OBJECT
    COATWISE_HINT_PROPERTIES
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)

public:
    explicit ReadOnlyEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;  // selects the whole text
};

}  // namespace toolkit
