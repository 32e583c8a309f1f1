#pragma once
// The locales the tests switch between. The build compiles them into its own
// tree (make_test_locales.sh) and ctest points LOCPATH there; where it could
// not, the system's are used. A test that needs one the machine lacks skips
// and names it: a build farm has C.UTF-8 alone.

#include <locale.h>

#include <string>

namespace coatwise::test {

inline bool localeAvailable(const char* name) {
    const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t{});
    if (locale == locale_t{}) return false;
    freelocale(locale);
    return true;
}

inline std::string needsLocale(const char* name) {
    return std::string("needs the locale ") + name +
           ": not in the build tree (made by localedef from Debian's locales package) nor on "
           "the system";
}

}  // namespace coatwise::test

// Skips the test, naming the locale, where the locale is missing.
#define COATWISE_SKIP_WITHOUT_LOCALE(name)                    \
    if (!::coatwise::test::localeAvailable(name))             \
    GTEST_SKIP() << ::coatwise::test::needsLocale(name)
