/*
 * Keeps no size of its own: the number is read from and written to the widget's font.
 */
#include "toolkit/pixel_font.h"

#include <QFont>
#include <QWidget>
#include <stdexcept>
#include <string>

namespace toolkit {

int PixelFontHolder::fontPixelSize() const { return self_->font().pixelSize(); }

void PixelFontHolder::setFontPixelSize(int pixels) {
    if (pixels <= 0)
        throw std::invalid_argument("fontPixelSize takes a number above 0, not " +
                                    std::to_string(pixels));
    // Only the copy's size changes, so family and weight survive.
    QFont font = self_->font();
    font.setPixelSize(pixels);
    self_->setFont(font);
}

}  // namespace toolkit
