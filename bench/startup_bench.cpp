// Start-up cost of whole programs under one private Xvfb: time from just
// before the process is spawned to the MapNotify of its first top-level
// window, and the process's peak resident memory, each the median of many
// fresh runs. Figures are given as ratios against two reference programs run
// in the same session, so a slow or busy machine shifts all of them together,
// and against the first program named after them (the program under test),
// so that other desktop calculators read as "so many times ours".
// Every run gets a fresh, empty HOME: no program starts from settings, caches
// or session files that an earlier run left.
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "x_session.h"

namespace {

using namespace coatwise::test;
using Clock = std::chrono::steady_clock;

struct Program {
    std::string name;
    std::string path;
    std::vector<double> map_ms;
    std::vector<double> rss_mib;
    int failures = 0;
    bool dropped = false;  // showed no window in its first run
};

// An empty directory for one run's HOME, removed with everything the run left in it.
class FreshHome {
public:
    FreshHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "startup-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a HOME directory");
        path_ = pattern;
    }
    ~FreshHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// One fresh process: false when it did not show a window.
bool run_once(XSession& x, Program& program, bool record) {
    const FreshHome home;
    x.discard_events();
    const auto spawned = Clock::now();
    Process p =
        x.start(program.path, {}, {{"HOME", home.path()}}, Output::discard, Output::discard);
    // Blocks on the X connection, so the map is timed when it arrives; the
    // slices only notice a program that ends without ever showing a window.
    std::optional<XSession::Mapped> mapped;
    const auto give_up = Clock::now() + 30s;
    while (!mapped && Clock::now() < give_up && !p.wait(0ms)) mapped = x.wait_for_map(250ms);
    if (mapped)
        x.request_close(mapped->window);
    else
        p.signal(SIGTERM);
    auto status = p.wait(10s);
    if (!status && mapped) {
        p.signal(SIGTERM);
        status = p.wait(10s);
    }
    if (!status) status = p.kill();
    if (!mapped) {
        ++program.failures;
        return false;
    }
    if (!status->exited() || status->code != 0)
        ++program.failures;  // the time still counts; the table says so
    if (record) {
        program.map_ms.push_back(
            std::chrono::duration<double, std::milli>(mapped->when - spawned).count());
        program.rss_mib.push_back(double(status->max_rss_kib) / 1024.0);
    }
    return true;
}

[[noreturn]] void usage(const char* self) {
    std::fprintf(
        stderr,
        "usage: %s [--runs N] [--warmup N] --bare PATH --tree PATH [[NAME=]PATH...]\n"
        "  --bare, --tree  the two reference programs every other program is compared with\n"
        "  NAME=PATH       programs to measure; the first is the program under test, and\n"
        "                  every row is also given as a ratio to it\n"
        "  --runs          measured runs of each program (default 11, at least 10)\n"
        "  --warmup        unmeasured runs of each program first (default 1)\n",
        self);
    std::exit(2);
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 11, warmup = 1;
    std::vector<Program> programs(2);
    programs[0].name = "bare window";
    programs[1].name = "same tree";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(argv[0]);
            return argv[++i];
        };
        if (arg == "--runs")
            runs = std::atoi(value().c_str());
        else if (arg == "--warmup")
            warmup = std::atoi(value().c_str());
        else if (arg == "--bare")
            programs[0].path = value();
        else if (arg == "--tree")
            programs[1].path = value();
        else if (arg.starts_with("-"))
            usage(argv[0]);
        else {
            const auto eq = arg.find('=');
            Program p;
            p.name = eq == std::string::npos ? arg.substr(arg.rfind('/') + 1) : arg.substr(0, eq);
            p.path = eq == std::string::npos ? arg : arg.substr(eq + 1);
            programs.push_back(p);
        }
    }
    if (programs[0].path.empty() || programs[1].path.empty() || runs < 10 || warmup < 0)
        usage(argv[0]);
    if (!XSession::find_xvfb()) {
        std::fprintf(stderr, "Xvfb is not installed\n");
        return 2;
    }

    XSession x;
    std::printf("Xvfb %s, %d runs of each program (after %d warm-up), interleaved\n",
                x.display().c_str(), runs, warmup);
    std::fflush(stdout);
    // Interleaved, so a change in the machine's load during the run reaches
    // every program alike.
    for (int round = 0; round < warmup + runs; ++round)
        for (std::size_t i = 0; i < programs.size(); ++i) {
            Program& p = programs[i];
            if (p.dropped || run_once(x, p, round >= warmup) || round != 0) continue;
            std::fprintf(stderr, "%s (%s) showed no window%s\n", p.name.c_str(), p.path.c_str(),
                         i < 3 ? "" : ": left out");
            if (i < 3) return 1;  // the references and the program under test
            p.dropped = true;
        }

    const double bare_ms = median(programs[0].map_ms), tree_ms = median(programs[1].map_ms);
    const double bare_mib = median(programs[0].rss_mib), tree_mib = median(programs[1].rss_mib);
    const bool tested = programs.size() > 2;
    const double prog_ms = tested ? median(programs[2].map_ms) : 1.0;
    const double prog_mib = tested ? median(programs[2].rss_mib) : 1.0;
    std::printf("\n%-14s %9s %9s %9s %9s | %9s %9s %9s | %9s %9s %9s\n", "program", "map ms",
                "min ms", "max ms", "peak MiB", "time/bare", "time/tree", "time/prog", "mem/bare",
                "mem/tree", "mem/prog");
    for (const Program& p : programs) {
        if (p.dropped) continue;
        const double ms = median(p.map_ms), mib = median(p.rss_mib);
        const auto [lo, hi] = std::minmax_element(p.map_ms.begin(), p.map_ms.end());
        std::printf("%-14s %9.1f %9.1f %9.1f %9.1f | %9.2f %9.2f %9.2f | %9.2f %9.2f %9.2f",
                    p.name.c_str(), ms, p.map_ms.empty() ? 0.0 : *lo, p.map_ms.empty() ? 0.0 : *hi,
                    mib, ms / bare_ms, ms / tree_ms, ms / prog_ms, mib / bare_mib, mib / tree_mib,
                    mib / prog_mib);
        if (p.failures) std::printf("  (%d runs without a window or a clean exit)", p.failures);
        std::printf("\n");
    }
    if (tested) std::printf("prog = %s\n", programs[2].name.c_str());
    // Another calculator that misbehaves here is its own affair: it is in the table.
    int status = 0;
    for (std::size_t i = 0; i < programs.size() && i < 3; ++i)
        status |= programs[i].failures ? 1 : 0;
    return status;
}
