#pragma once

// Qt Designer stores a font's size in whole points, and the window's fonts are
// whole pixels (13 px is 9.75 pt at 96 dpi). A control that a layout gives a
// font therefore takes the character height as a property of its own,
// fontPixelSize, set after the font's family; children inherit it like any
// other font attribute.

class QWidget;

namespace toolkit {

// Holds fontPixelSize for a toolkit control, which declares it with Q_PROPERTY.
class PixelFontHolder {
public:
    int fontPixelSize() const;
    // Throws std::invalid_argument unless `pixels` is above 0.
    void setFontPixelSize(int pixels);

protected:
    explicit PixelFontHolder(QWidget* self) : self_(self) {}

private:
    QWidget* self_;
};

}  // namespace toolkit
