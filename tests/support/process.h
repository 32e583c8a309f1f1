// Child processes for whole-program tests: started with a chosen environment,
// their output captured, waited for with a time-out, killed and reaped when a
// test ends early.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace coatwise::test {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// Name/value pairs set in a child's environment on top of the parent's.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Where a child's standard output or error goes.
enum class Output { capture, discard, inherit };

struct ExitStatus {
    int code = -1;         // exit code when the child exited, -1 when a signal ended it
    int signal = 0;        // the signal that ended it, 0 when it exited
    long max_rss_kib = 0;  // peak resident set size, from wait4()
    bool exited() const { return signal == 0; }
    // The exit code, or 1000 + the signal that ended the child: one number to compare.
    int result() const { return exited() ? code : 1000 + signal; }
};

// A child process. Ending it (destructor) kills it with SIGKILL and reaps it
// if it is still running, so a failing test leaves nothing behind.
class Process {
public:
    struct Options {
        Environment environment;  // added to (or replacing) the parent's
        Output out = Output::capture;
        Output err = Output::capture;
    };

    // Throws std::runtime_error when the program cannot be started.
    static Process start(const std::string& program, const std::vector<std::string>& args,
                         const Options& options);

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t pid() const { return pid_; }
    bool running() const { return !status_; }

    // Waits for the child to end, reading its captured output meanwhile so a
    // chatty child cannot block on a full pipe. nullopt when it is still
    // running after the timeout.
    std::optional<ExitStatus> wait(Milliseconds timeout);

    void signal(int sig);
    // SIGKILL and reap.
    ExitStatus kill();

    // Everything read so far (all of it once wait() has returned a status).
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

    // Reads whatever captured output is ready, without blocking; needed only
    // by callers that need the output before the child ends.
    void drain();

private:
    Process() = default;
    void release();
    void close_fds();
    bool reap(int options);

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string out_;
    std::string err_;
    std::optional<ExitStatus> status_;
};

}  // namespace coatwise::test
