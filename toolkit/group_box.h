#pragma once

// A framed group with its caption in the top frame line.
//
// Its client area lies kClientOffset.x() px inside the left, right and bottom
// edges and kClientOffset.y() px below the top edge (the caption band), whatever
// the style draws. Children are placed relative to the box's top-left corner,
// as in Qt Designer: a child at (x, y) of the client area stands at
// (x + 2, y + 16) in the box, and that is the geometry the layout stores.

#include <QGroupBox>
#include <QPoint>
#include <QRect>

#include "toolkit/hint_properties.h"
#include "toolkit/pixel_font.h"

namespace toolkit {

class GroupBox : public QGroupBox, public HintHolder, public PixelFontHolder {
    Q_OBJECT
    COATWISE_HINT_PROPERTIES
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)

public:
    static constexpr QPoint kClientOffset{2, 16};

    explicit GroupBox(QWidget* parent = nullptr);

    QRect clientArea() const;  // in the box's coordinates
    QPoint clientPosOf(const QWidget* child) const { return child->pos() - kClientOffset; }
};

}  // namespace toolkit
