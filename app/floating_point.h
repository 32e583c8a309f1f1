#pragma once

namespace coatwise {

// 80-bit extended precision (64-bit significand), rounding to nearest, every
// exception masked: the number conversion reports overflow itself, and no
// library the program loads may be trapped.
void setFloatingPointEnvironment();

// The x87 control word now in force.
unsigned short floatingPointControlWord();

inline constexpr unsigned short programControlWord = 0x037F;

}  // namespace coatwise
