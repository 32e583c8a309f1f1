#pragma once

// What screen readers are told a toolkit window is. Qt describes a plain
// top-level widget as a client area ("filler" on AT-SPI) and a label window
// as a label; screen readers look for the main window as a frame and
// announce pop-up hints as tool tips.

namespace toolkit {

// Called once, when the application object is made.
void installAccessibleRoles();

}  // namespace toolkit
