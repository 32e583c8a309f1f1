#pragma once

namespace coatwise {

// The Windows program looks the same on Windows 10 and 11, and as it did when
// it was first drawn: with the common controls (Qt's Windows Vista style, which
// Qt 6.8 would trade for its Windows 11 style on Windows 11) and with text
// drawn by GDI (Qt 6.8 draws with DirectWrite by default). Elsewhere these do
// nothing.

// The platform's options; before the application object is made, which opens
// the platform.
void chooseWindowsTextEngine();

// The style; after the application object is made, before the window is built.
void chooseWindowsStyle();

}  // namespace coatwise
