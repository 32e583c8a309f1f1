/*
 * Starts a child with posix_spawn and follows it until it is reaped. start() sets up environment,
 * arguments and pipes; wait() then alternates between emptying the pipes, trying to reap and
 * sleeping in poll. The stored exit status marks the child as reaped: once it is set, no further
 * signal goes to the pid, which the system may have given to another process. Moving hands over
 * pid, descriptors and output, and the destructor ends whatever is still owned.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "session_detail.h"

extern char** environ;

namespace coatwise::test {

using namespace detail;

namespace {

// Reads what is ready; false at end of file.
bool read_ready(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, std::size_t(n));
            continue;
        }
        // End of file means that no process holds the write end any more.
        if (n == 0) return false;
        if (errno == EINTR) continue;
        // An empty but open pipe counts as still alive; other errors are treated like end of file,
        // so drain() closes the descriptor.
        return errno == EAGAIN || errno == EWOULDBLOCK ? true : false;
    }
}

}  // namespace

Process Process::start(const std::string& program, const std::vector<std::string>& args,
                       const Options& options) {
    std::vector<std::string> env_strings;
    // Parent entries whose name the options set are left out, so the child does not get two values
    // for one name.
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [n, v] : options.environment) replaced = replaced || n == name;
        if (!replaced) env_strings.emplace_back(entry);
    }
    for (const auto& [n, v] : options.environment) env_strings.push_back(n + "=" + v);
    std::vector<char*> envp;
    // Pointers are taken only after the vector is complete, since growing it could move the
    // strings.
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int pipes[2][2] = {{-1, -1}, {-1, -1}};
    const Output outputs[2] = {options.out, options.err};
    for (int i = 0; i < 2; ++i) {
        const int target = i + 1;
        if (outputs[i] == Output::capture) {
            // Close-on-exec keeps the pipe's own descriptors out of the child; the copy that dup2
            // makes on 1 or 2 does not carry the flag and stays open.
            if (::pipe2(pipes[i], O_CLOEXEC) != 0) fail_errno("pipe");
            posix_spawn_file_actions_adddup2(&actions, pipes[i][1], target);
        } else if (outputs[i] == Output::discard) {
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
        }
    }

    Process p;
    const int rc =
        ::posix_spawnp(&p.pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or its reads would never see end of file.
    for (auto& pipe : pipes)
        if (pipe[1] >= 0) ::close(pipe[1]);
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc) here.
    if (rc != 0) {
        for (auto& pipe : pipes)
            if (pipe[0] >= 0) ::close(pipe[0]);
        // With no valid pid, the destructor of p neither signals nor waits.
        p.pid_ = -1;
        fail("cannot start " + program + ": " + std::strerror(rc));
    }
    p.out_fd_ = pipes[0][0];
    p.err_fd_ = pipes[1][0];
    // drain() reads until the pipe is empty; on a blocking descriptor that last read would hang.
    for (int fd : {p.out_fd_, p.err_fd_})
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Without pidfd (old kernels) wait() falls back to short polls. Called through
    // syscall(): glibc 2.36's <sys/pidfd.h> declares pidfd_open without C
    // linkage, so C++ code that includes it does not link on a stock Debian 12.
    p.pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, p.pid_, 0u));
    return p;
}

Process::Process(Process&& other) noexcept { *this = std::move(other); }

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // Ends the child held so far before its pid is overwritten.
        release();
        // The source is left without pid or descriptors, so its destructor has nothing to kill or
        // close.
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
        out_fd_ = std::exchange(other.out_fd_, -1);
        err_fd_ = std::exchange(other.err_fd_, -1);
        out_ = std::move(other.out_);
        err_ = std::move(other.err_);
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

Process::~Process() { release(); }

void Process::release() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        // Blocks until the child is gone, which SIGKILL brings about as it cannot be caught or
        // ignored.
        reap(0);
    }
    close_fds();
    pid_ = -1;
}

void Process::close_fds() {
    for (int* fd : {&pidfd_, &out_fd_, &err_fd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// Stores the status and returns true once the child is collected. With WNOHANG a running child
// makes wait4() return 0, hence false; with 0 the call blocks.
bool Process::reap(int options) {
    int status = 0;
    struct rusage usage {};
    pid_t r;
    do r = ::wait4(pid_, &status, options, &usage);
    while (r < 0 && errno == EINTR);
    if (r != pid_) return false;
    ExitStatus s;
    if (WIFEXITED(status))
        s.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        s.signal = WTERMSIG(status);
    s.max_rss_kib = usage.ru_maxrss;
    status_ = s;
    return true;
}

void Process::drain() {
    if (out_fd_ >= 0 && !read_ready(out_fd_, out_)) {
        ::close(out_fd_);
        // A closed pipe left in the poll set would report a hang-up at once each time and turn
        // wait() into a busy loop.
        out_fd_ = -1;
    }
    if (err_fd_ >= 0 && !read_ready(err_fd_, err_)) {
        ::close(err_fd_);
        err_fd_ = -1;
    }
}

std::optional<ExitStatus> Process::wait(Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
        drain();
        // Tried before the deadline is looked at, so even a zero timeout notices a child that has
        // already ended.
        if (reap(WNOHANG)) break;
        pollfd fds[3];
        nfds_t n = 0;
        // The pidfd becomes readable when the child ends, which wakes the poll without any output.
        for (int fd : {pidfd_, out_fd_, err_fd_})
            if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
        // Less than a millisecond counts as 0. Without a pidfd the sleep is cut to 10 ms, since a
        // silent child's end might wake nothing.
        const int left = remaining_ms(deadline);
        if (left == 0) return std::nullopt;
        ::poll(fds, n, pidfd_ >= 0 ? left : std::min(left, 10));
    }
    // What the child wrote before it ended is still in the pipes; a
    // grandchild holding them open must not keep us here.
    drain();
    for (int* fd : {&out_fd_, &err_fd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    return status_;
}

void Process::signal(int sig) {
    if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

ExitStatus Process::kill() {
    // For a child already reaped this does nothing, and wait() hands back the stored status.
    signal(SIGKILL);
    return *wait(Milliseconds(60'000));
}

}  // namespace coatwise::test
