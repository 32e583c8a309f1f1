#pragma once

namespace coatwise {

// The fonts the window is drawn with, settings of the whole process: Verdana,
// which the layout names, stands for DejaVu Sans where it is missing, and on
// Windows the program's own copy of DejaVu Sans is added. Made by start-up
// once the application object exists, before the window is built; anything
// else that builds the window (its tests, the benchmarks) calls it the same way.
void setUpWindowFonts();

}  // namespace coatwise
