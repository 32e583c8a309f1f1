// A long day's use of the real program under a private Xvfb, and its resident
// memory meanwhile: thousands of random user actions of every kind a shop's
// user makes (clicks on selectors, their buttons and list rows, the results,
// labels and background; typed and pasted texts, some of them long, Cyrillic
// or with control characters; keys; pointer moves and rests that show hints;
// resizes; every error report answered with OK). Every so often each selector
// is put back at its first item, the program gives back the free pages inside
// its heap (long_use_trim.cpp, loaded into it), and VmRSS is read from
// /proc/PID/status.
//
// It gives the growth in KiB per 1,000 actions from --from on: between two
// readings each taken after --rest seconds at rest (see settled() below), and
// a least-squares line through the busy readings. A figure to quote, not a
// test: bench/long_use.sh runs it with and without an accessibility client.
//   long_use_bench --program PATH [--actions N] [--every N] [--from N]
//                  [--rest SECONDS] [--seed N]
// Pasted texts go through xclip, which serves the clipboard for us.
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "x_session.h"

namespace {

using namespace coatwise::test;
using namespace std::chrono_literals;

struct Point {
    int x, y;
};

// The window's controls in client coordinates: group boxes' tops and the
// selectors' left edges and widths, as the layout places them.
struct Selector {
    Point left;  // the text field's left end, mid-height
    int width;
    Point text() const { return {left.x + 14, left.y}; }
    Point button() const { return {left.x + width - 8, left.y}; }
};

const int rows[] = {108, 205, 308, 412};

std::vector<Selector> selectors() {
    const int left[][2] = {{28, 122}, {354, 447}, {26, 122}, {355, 448},
                           {28, 123}, {352, 448}, {26, 123}, {352, 447}};
    const int width[][2] = {{60, 64}, {64, 59}, {60, 63}, {66, 61},
                            {60, 63}, {64, 63}, {62, 64}, {65, 64}};
    std::vector<Selector> all;
    for (int g = 0; g < 8; ++g)
        for (int s = 0; s < 2; ++s) all.push_back({{left[g][s], rows[g / 2]}, width[g][s]});
    return all;
}

// Result fields, labels (captions and units), the title, footer, status bar
// and bare background.
std::vector<Point> otherPlaces() {
    std::vector<Point> p;
    for (int r : rows) {
        p.push_back({261, r});
        p.push_back({579, r});
        p.push_back({50, r - 22});
        p.push_back({140, r - 22});
        p.push_back({390, r - 22});
        p.push_back({590, r - 22});
    }
    for (Point q : {Point{320, 24}, Point{330, 456}, Point{300, 483}, Point{600, 483}, Point{4, 4},
                    Point{332, 300}, Point{640, 140}})
        p.push_back(q);
    return p;
}

// Keysyms beyond those x_session.h names.
constexpr std::uint32_t kLeft = 0xff51, kRight = 0xff53, kHome = 0xff50, kF4 = 0xffc1;

// The process that owns the window, as it says itself (_NET_WM_PID): the
// program, also when a wrapper such as heaptrack started it.
pid_t windowPid(XSession& x, xcb_window_t window) {
    xcb_connection_t* c = x.connection();
    const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom) return -1;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = -1;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = pid_t(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
    std::free(reply);
    std::free(atom);
    return pid;
}

// The nanoseconds the process's main (GUI) thread has run.
long long cpuNanoseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    in >> ns;
    return ns;
}

class LongUse {
public:
    LongUse(XSession& x, Process& program, xcb_window_t window, pid_t pid, unsigned seed)
        : x_(x), program_(program), window_(window), pid_(pid), random_(seed) {
        clipFile_ =
            std::filesystem::temp_directory_path() / ("long-use-clip-" + std::to_string(getpid()));
    }
    ~LongUse() {
        std::error_code ignored;
        std::filesystem::remove(clipFile_, ignored);
    }

    void act() {
        ensureAlive();
        correct();
        const int kind = pick({30, 10, 14, 10, 4, 14, 10, 2, 2});
        static const char* names[] = {"click", "selector click", "list", "typing", "paste",
                                      "keys",  "pointer move",   "rest", "resize"};
        last_action_ = names[kind];
        switch (kind) {
            case 0:
                clickOn(any(places_), pick(6) == 0 ? 3 : 1);
                break;
            case 1:
                clickOn(anySelector().text(), 1);
                break;
            case 2:
                pickFromList();
                break;
            case 3:
                typeText();
                break;
            case 4:
                pasteText();
                break;
            case 5:
                pressKeys();
                break;
            case 6:
                movePointer();
                break;
            case 7:
                rest();
                break;
            case 8:
                resize();
                break;
        }
    }

    // Each selector back at its first item, the window at its size, no report open.
    void settle() {
        waitIdle();
        answerReports();
        // Qt keeps the X server's shared image of the window until the window
        // needs more than it or under half of it, so at its own size the image
        // could be anything up to twice its need, after the sizes before. Going
        // through a size well under half first gives every reading the same.
        resizeTo(300, 200);
        waitIdle();
        resizeTo(651, 495);
        for (const Selector& s : selectors_) toFirstItem(s);
        x_.move_pointer(window_, 4, 4);
        pause(300ms);
        waitIdle();
        answerReports();
    }

    int reportsAnswered() const { return reports_; }
    const std::string& lastAction() const { return last_action_; }

private:
    void toFirstItem(const Selector& s) {
        clickOn(s.text(), 1);
        beforeKeys();
        x_.key(keysym::Down, {keysym::Alt_L});
        pause(30ms);
        x_.key(kHome);
        x_.key(keysym::Return);
    }

    // After a report the user puts right what it was about: the group of the
    // selector last worked with goes back to its first items. A text that is
    // not a number stays only until then, as in a shop, and does not raise a
    // report at every later click.
    void correct() {
        if (!reported_) return;
        reported_ = false;
        const std::size_t group = last_ / 2 * 2;
        toFirstItem(selectors_[group]);
        toFirstItem(selectors_[group + 1]);
        waitIdle();
        answerReports();
        reported_ = false;
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int pick(std::initializer_list<double> weights) {
        std::discrete_distribution<int> d(weights);
        return d(random_);
    }
    template <class T>
    const T& any(const std::vector<T>& v) {
        return v[std::size_t(pick(int(v.size())))];
    }
    // A selector, remembered as the one the user works with.
    const Selector& anySelector() {
        last_ = std::size_t(pick(int(selectors_.size())));
        return selectors_[last_];
    }

    void pause(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

    void ensureAlive() {
        if (const auto status = program_.wait(0ms))
            throw std::runtime_error("the program ended during the run with " +
                                     std::to_string(status->result()));
    }

    // Until the program has handled what it was sent: its GUI thread has
    // not run for 10 ms.
    void waitIdle() {
        x_.sync();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        long long before = cpuNanoseconds(pid_);
        while (std::chrono::steady_clock::now() < deadline) {
            pause(10ms);
            const long long now = cpuNanoseconds(pid_);
            if (now == before) return;
            before = now;
        }
    }

    // Before each step: the report the last one raised is answered first,
    // so that neither a click nor Escape can reach it as Cancel.
    void ready() {
        waitIdle();
        answerReports();
    }
    void beforeKeys() {
        ready();
        x_.focus(window_);
    }

    // Every report the actions raised, answered with OK (Return on the focused dialog).
    void answerReports() {
        for (int tries = 0; tries < 50; ++tries) {
            x_.sync();
            std::optional<WindowInfo> dialog;
            for (const WindowInfo& w : x_.top_level_windows())
                if (w.title == "Coatwise") dialog = w;
            if (!dialog) return;
            x_.focus(dialog->id);
            x_.key(keysym::Return);
            ++reports_;
            x_.wait_for_window_gone(dialog->id, 10s);
            reported_ = true;
        }
        ensureAlive();
    }

    void clickOn(Point p, int times) {
        ready();
        for (int i = 0; i < times; ++i) {
            // A quick run: clicks closer than a double click, or not; a report
            // that is already open is answered between them.
            if (i > 0) answerReports();
            x_.click(window_, p.x + pick(5) - 2, p.y + pick(5) - 2);
            pause(times > 1 && pick(2) ? 5ms : 30ms);
        }
    }

    void pickFromList() {
        const Selector& s = anySelector();
        clickOn(s.button(), 1);
        pause(30ms);
        ready();
        if (pick(4) == 0) {
            beforeKeys();
            x_.key(keysym::Escape);
        } else {
            // The list opens below the selector, one row per 16 px or so.
            x_.click(window_, s.left.x + 20, s.left.y + 24 + 8 + 16 * pick(6));
        }
    }

    // Mostly a number as the user means it (some in the tables, some not),
    // now and then one with a slip.
    std::string someText() {
        static const char* numbers[] = {"10", "0,5", "2,5", "1",    "5",   "3,",
                                        ",7", "1E1", "1e0", "12,5", "100", "0"};
        static const char* slips[] = {"abc", "E",   "-4", "+1",    "99999", "1E99999",
                                      "x",   "2.5", ".",  "1 000", "1e-3",  "12,5e1"};
        if (pick(12) == 0) return slips[pick(int(std::size(slips)))];
        return numbers[pick(int(std::size(numbers)))];
    }

    void typeText() {
        clickOn(anySelector().text(), 1);
        beforeKeys();
        x_.key('a', {keysym::Control_L});
        x_.type(someText());
        if (pick(2)) clickOn(anySelector().text(), 1);
    }

    // What the clipboard holds for a paste: a short or long run of digits,
    // separators, letters, Cyrillic and control characters.
    std::string clipText() {
        static const char* pieces[] = {"12",
                                       ",",
                                       "5",
                                       "E3",
                                       "\xd0\xb0\xd0\xb1\xd0\xb2",
                                       "\xd0\x96",
                                       "\t",
                                       "\r\n",
                                       "\x01",
                                       "\x7f",
                                       " ",
                                       "z",
                                       "\xe2\x80\x94",
                                       "0,25",
                                       "\xf0\x9f\x98\x80"};
        if (pick(3)) return someText();
        const int length = pick(20) == 0 ? 1 + pick(100000) : 1 + pick(40);
        std::string t;
        while (int(t.size()) < length) t += pieces[pick(int(std::size(pieces)))];
        return t;
    }

    void pasteText() {
        {
            std::ofstream out(clipFile_, std::ios::binary | std::ios::trunc);
            out << clipText();
        }
        // xclip stays in the background serving the text until another client
        // owns the clipboard; the old one exits then.
        Process::start("/bin/sh",
                       {"-c", "xclip -selection clipboard -i \"$0\" </dev/null >/dev/null 2>&1",
                        clipFile_.string()},
                       {{{"DISPLAY", x_.display()}}, Output::discard, Output::discard})
            .wait(10s);
        clickOn(anySelector().text(), 1);
        beforeKeys();
        if (pick(2)) x_.key('a', {keysym::Control_L});
        x_.key('v', {keysym::Control_L});
        pause(30ms);
        if (pick(2)) clickOn(anySelector().text(), 1);
    }

    void pressKeys() {
        for (int n = 1 + pick(3); n > 0; --n) {
            beforeKeys();
            // Tab, arrows, Escape, Alt+Down, F4, Return, copy and paste.
            static const std::pair<std::uint32_t, std::vector<std::uint32_t>> keys[] = {
                {keysym::Tab, {}},
                {keysym::Up, {}},
                {keysym::Down, {}},
                {kLeft, {}},
                {kRight, {}},
                {keysym::Escape, {}},
                {keysym::Down, {keysym::Alt_L}},
                {kF4, {}},
                {keysym::Return, {}},
                {'c', {keysym::Control_L}},
                {'v', {keysym::Control_L}}};
            const auto& [sym, modifiers] = keys[pick(int(std::size(keys)))];
            x_.key(sym, modifiers);
        }
        // A list a key opened is closed again, or a row is picked.
        if (pick(2)) {
            beforeKeys();
            x_.key(keysym::Escape);
        }
    }

    void movePointer() {
        for (int n = 1 + pick(4); n > 0; --n) {
            const Point p = pick(2) ? any(places_) : anySelector().text();
            answerReports();
            x_.move_pointer(window_, p.x, p.y);
            pause(15ms);
        }
    }

    // Long enough for the pop-up hint to show.
    void rest() {
        const Point p = pick(2) ? any(places_) : anySelector().text();
        ready();
        x_.move_pointer(window_, p.x, p.y);
        pause(900ms);
    }

    void resizeTo(int width, int height) {
        const std::uint32_t size[] = {std::uint32_t(width), std::uint32_t(height)};
        xcb_configure_window(x_.connection(), window_,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        x_.sync();
    }

    void resize() {
        resizeTo(400 + pick(600), 300 + pick(500));
        pause(50ms);
    }

    XSession& x_;
    Process& program_;
    xcb_window_t window_;
    pid_t pid_;
    std::mt19937 random_;
    std::vector<Selector> selectors_ = selectors();
    std::vector<Point> places_ = otherPlaces();
    std::filesystem::path clipFile_;
    int reports_ = 0;
    bool reported_ = false;
    std::string last_action_ = "none";
    std::size_t last_ = 0;
};

// A field of /proc/PID/status in KiB: VmRSS, the figure; RssAnon, the part
// of it that is the program's own memory rather than mapped files (libraries,
// fonts) and shared memory; RssShmem, the shared images of its windows that
// the X server draws from.
long statusKib(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// Has the program give back the whole free pages inside its heap (see
// long_use_trim.cpp) and waits until it has: what glibc keeps between the
// blocks still in use depends on the order of frees, not on what the program
// holds, and moved the readings in steps of a few hundred KiB.
void trimHeap(const std::filesystem::path& request) {
    std::ofstream(request).put('\n');
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::filesystem::exists(request)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the program did not answer the heap trim request");
        std::this_thread::sleep_for(10ms);
    }
}

// The least-squares slope of rss over actions, per 1,000 actions.
double growthPerThousand(const std::vector<std::pair<int, long>>& readings, int from) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [a, rss] : readings) {
        if (a < from) continue;
        n += 1;
        sx += a;
        sy += double(rss);
        sxx += double(a) * a;
        sxy += double(a) * double(rss);
    }
    if (n < 2) return 0;
    return (n * sxy - sx * sy) / (n * sxx - sx * sx) * 1000.0;
}

[[noreturn]] void usage(const char* self) {
    std::fprintf(
        stderr,
        "usage: %s --program PATH [--actions N] [--every N] [--from N] [--rest SECONDS] "
        "[--seed N]\n(--actions and --from multiples of --every, --from below --actions)\n",
        self);
    std::exit(2);
}

}  // namespace

int main(int argc, char* argv[]) {
    std::string program;
    int actions = 20000, every = 500, from = 5000, rest = 45;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) usage(argv[0]);
        const std::string value = argv[++i];
        if (arg == "--program")
            program = value;
        else if (arg == "--actions")
            actions = std::stoi(value);
        else if (arg == "--every")
            every = std::stoi(value);
        else if (arg == "--from")
            from = std::stoi(value);
        else if (arg == "--rest")
            rest = std::stoi(value);
        else if (arg == "--seed")
            seed = unsigned(std::stoul(value));
        else
            usage(argv[0]);
    }
    if (program.empty() || every <= 0 || from >= actions || from % every || actions % every)
        usage(argv[0]);
    if (!XSession::find_xvfb()) {
        std::fprintf(stderr, "needs Xvfb (Debian package xvfb)\n");
        return 77;
    }
    try {
        XSession x;
        const std::filesystem::path trimRequest =
            std::filesystem::temp_directory_path() / ("long-use-trim-" + std::to_string(getpid()));
        Process process = x.start(program, {},
                                  {{"LC_ALL", "ru_RU.UTF-8"},
                                   {"LD_PRELOAD", LONG_USE_TRIM_LIBRARY},
                                   {"LONG_USE_TRIM_REQUEST", trimRequest.string()}},
                                  Output::discard, Output::inherit);
        const auto window = x.wait_for_window("  Coatwise", 30s);
        if (!window) throw std::runtime_error("the program showed no window");
        const pid_t pid = windowPid(x, window->id);
        if (pid <= 0) throw std::runtime_error("the window does not say its process");
        LongUse use(x, process, window->id, pid, seed);
        std::vector<std::pair<int, long>> readings;
        long settledAtFrom = 0, settledAtEnd = 0;
        // Busy readings catch the program amid an action's work, and rise and
        // fall with Qt's pixmap cache (QPixmapCache: up to 10 MB of style and
        // icon pixmaps, trimmed by a timer once nothing new came in for half
        // a minute). A reading after a rest is taken with all of that done;
        // what the cache's trim frees stays in the heap, so a full cache
        // still counts.
        const auto settled = [&] {
            std::this_thread::sleep_for(std::chrono::seconds(rest));
            trimHeap(trimRequest);
            const long kib = statusKib(pid, "VmRSS");
            std::printf(
                "        after %d s at rest  %7ld KiB  (anonymous %ld KiB, shared %ld KiB)\n", rest,
                kib, statusKib(pid, "RssAnon"), statusKib(pid, "RssShmem"));
            return kib;
        };
        const auto started = std::chrono::steady_clock::now();
        int done = 0;
        try {
            for (; done <= actions; ++done) {
                if (done % every == 0) {
                    use.settle();
                    trimHeap(trimRequest);
                    readings.emplace_back(done, statusKib(pid, "VmRSS"));
                    std::printf("%6d actions  %7ld KiB  (anonymous %ld KiB, shared %ld KiB)\n",
                                done, readings.back().second, statusKib(pid, "RssAnon"),
                                statusKib(pid, "RssShmem"));
                    std::fflush(stdout);
                    if (done == from) settledAtFrom = settled();
                    if (done == actions) settledAtEnd = settled();
                }
                if (done < actions) use.act();
            }
        } catch (const std::exception&) {
            const auto status = process.wait(10s);
            std::fprintf(
                stderr, "long_use_bench: during action %d (%s), the program %s\n", done + 1,
                use.lastAction().c_str(),
                status ? ("ended with " + std::to_string(status->result())).c_str() : "still runs");
            throw;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        x.request_close(window->id);
        const auto status = process.wait(30s);
        std::printf("%d actions in %.0f s, %d error reports answered, exit %d\n", actions, seconds,
                    use.reportsAnswered(), status ? status->result() : -1);
        std::printf("busy readings from action %d on: %.1f KiB per 1,000 actions\n", from,
                    growthPerThousand(readings, from));
        std::printf("growth from action %d on: %.1f KiB per 1,000 actions\n", from,
                    double(settledAtEnd - settledAtFrom) * 1000.0 / (actions - from));
        return status && status->result() == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "long_use_bench: %s\n", e.what());
        return 1;
    }
}
