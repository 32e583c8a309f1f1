// Put into the program by long_use_bench (LD_PRELOAD) so that a reading counts
// what the program holds rather than the holes its frees left in glibc's heap
// between blocks still in use: when the bench creates the file named by
// LONG_USE_TRIM_REQUEST, the heap's whole free pages are given back
// (malloc_trim) and the file is removed, which tells the bench to read.
// A growth of what the program keeps still shows in full.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void answerRequests(const std::string& request) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (::access(request.c_str(), F_OK) != 0) continue;
        ::malloc_trim(0);
        ::unlink(request.c_str());
    }
}

[[gnu::constructor]] void start() {
    const char* request = std::getenv("LONG_USE_TRIM_REQUEST");
    if (!request || !*request) return;
    std::thread(answerRequests, std::string(request)).detach();
}

}  // namespace
