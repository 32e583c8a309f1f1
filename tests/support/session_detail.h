// Small helpers shared by the session library's files; not for tests.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

namespace coatwise::test::detail {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void fail(const std::string& what) { throw std::runtime_error(what); }

// Call it directly after the failed call, as later library calls may overwrite errno.
[[noreturn]] inline void fail_errno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Rounds down to whole milliseconds and caps at 1,000,000 to fit an int: two hours left gives
// 1,000,000, so callers loop until it returns 0.
inline int remaining_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, 1'000'000));
}

}  // namespace coatwise::test::detail
