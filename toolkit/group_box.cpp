#include "toolkit/group_box.h"

namespace toolkit {

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent), HintHolder(this), PixelFontHolder(this) {
    // A group is not a tab stop itself; its children are.
    setFocusPolicy(Qt::NoFocus);
}

QRect GroupBox::clientArea() const {
    return rect().adjusted(kClientOffset.x(), kClientOffset.y(), -kClientOffset.x(),
                           -kClientOffset.x());
}

}  // namespace toolkit
