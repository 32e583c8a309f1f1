#pragma once

#include "rates/extended.h"

namespace coatwise {

// Rounding to nearest, every exception masked: the number conversion reports
// overflow itself, and no library the program loads may be trapped. Where the
// program's numbers are the x87's, also its 64-bit significand (80-bit
// extended precision); elsewhere they are computed in integers and no
// control word bears on them.
void setFloatingPointEnvironment();

#if COATWISE_EXTENDED_X87
// The x87 control word now in force.
unsigned short floatingPointControlWord();

inline constexpr unsigned short programControlWord = 0x037F;
#endif

}  // namespace coatwise
