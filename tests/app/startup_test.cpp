#include "app/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "app/floating_point.h"
#include "rates/number_text.h"
#include "toolkit/error_text.h"

namespace coatwise::test {
namespace {

TEST(FloatingPoint, ExtendedPrecisionRoundToNearestNothingTrapped) {
#if COATWISE_EXTENDED_X87
    unsigned short changed = 0x0272;  // double precision, round down, overflow unmasked
    asm volatile("fldcw %0" : : "m"(changed));
    setFloatingPointEnvironment();
    EXPECT_EQ(floatingPointControlWord(), 0x037F);
    // 64-bit significand: 1 + 2^-63 is still told apart from 1.
    volatile long double tiny = 0x1p-63L;
    EXPECT_NE(1.0L + tiny, 1.0L);
#else
    setFloatingPointEnvironment();
#endif
    EXPECT_NE(Extended(1) + Extended::fromBits(16383 - 63, std::uint64_t(1) << 63), Extended(1));
    // Overflow is the conversion's error, not a trap.
    EXPECT_THROW(parseNumber("2E4932", {'.', ','}), EOverflow);
}

// The reports name an error by its class, as the error classes name themselves.
TEST(UnhandledException, ClassNamesOfTheConversionErrors) {
    EXPECT_EQ(toolkit::errorClassName(EConvertError("x")), EConvertError::className());
    EXPECT_EQ(toolkit::errorClassName(EOverflow()), EOverflow::className());
}

TEST(UnhandledException, TextNamesAddressClassAndMessage) {
    const std::string text =
        unhandledExceptionText(EConvertError("x"), reinterpret_cast<const void*>(0x1234abcdULL));
    EXPECT_EQ(text.rfind("An unhandled exception occurred at $1234ABCD :\n"
                         "EConvertError : \"x\" is an invalid float\n",
                         0),
              0u)
        << text;
}

// Closed standard descriptors come back as /dev/null, so that the next file
// opened (the display connection) cannot become standard output.
TEST(StandardStreams, ClosedOnesAreReopenedOnDevNull) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(0);
        ::close(2);
        reopenClosedStandardStreams();
        struct stat null {
        }, in{}, err{};
        const bool ok = ::stat("/dev/null", &null) == 0 && ::fstat(0, &in) == 0 &&
                        ::fstat(2, &err) == 0 && in.st_rdev == null.st_rdev &&
                        err.st_rdev == null.st_rdev && ::open("/dev/null", O_RDONLY) > 2;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace coatwise::test
