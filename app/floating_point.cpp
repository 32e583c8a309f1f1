/*
 * Clears the floating-point exception flags, then sets precision and rounding for the calling
 * thread.
 */
#include "app/floating_point.h"

#include <cfenv>

namespace coatwise {

void setFloatingPointEnvironment() {
    std::feclearexcept(FE_ALL_EXCEPT);
#if COATWISE_EXTENDED_X87
    // fldcw loads its operand from memory, hence the local variable.
    unsigned short word = programControlWord;
    asm volatile("fldcw %0" : : "m"(word));
#endif
    std::fesetround(FE_TONEAREST);  // SSE arithmetic too
}

#if COATWISE_EXTENDED_X87
unsigned short floatingPointControlWord() {
    unsigned short word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}
#endif

}  // namespace coatwise
