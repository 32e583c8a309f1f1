// The real program under Xvfb, used the way a person uses it: real pointer and
// key events, the window manager's close request, the clipboard to read texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_locale.h"
#include "window_user.h"

namespace coatwise::test {
namespace {

constexpr auto generous = 30s;

#ifndef COATWISE_BUILT_PROGRAM
#define COATWISE_BUILT_PROGRAM ""
#endif

// The program under test: the one COATWISE_PROGRAM names (an installed
// /usr/bin/coatwise, say), or else the one this build made.
const std::string& programUnderTest() {
    static const std::string path = [] {
        const char* named = std::getenv("COATWISE_PROGRAM");
        return std::string(named && *named ? named : COATWISE_BUILT_PROGRAM);
    }();
    return path;
}

// The environment of the program under test on top of `env`. In the
// sanitizer build the program ends every test under LeakSanitizer: whatever
// it leaves allocated at exit fails the test, but for what lsan.supp names
// (Qt's and system libraries', each with its reason).
Environment underTest(Environment env) {
#ifdef COATWISE_LEAK_SUPPRESSIONS
    // The slow unwinder: the fast one stops at the first frame of a library
    // built without frame pointers, and the suppressions name functions.
    env.emplace_back("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0");
    env.emplace_back("LSAN_OPTIONS",
                     "suppressions=" COATWISE_LEAK_SUPPRESSIONS ":print_suppressions=0");
#endif
    return env;
}

const std::string errorTail =
    "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.";

class Program : public ::testing::Test, protected WindowUser {
protected:
    Program() : WindowUser(generous) {}

    void SetUp() override {
        ASSERT_FALSE(programUnderTest().empty())
            << "no program to test: this build made none; name one in COATWISE_PROGRAM";
        if (!XSession::find_xvfb()) GTEST_SKIP() << "needs Xvfb, which is not installed";
        COATWISE_SKIP_WITHOUT_LOCALE("ru_RU.UTF-8");
        session = std::make_unique<XSession>();
        x = session.get();
    }

    Process start(const std::string& path = programUnderTest(),
                  const std::vector<std::string>& args = {}) {
        return x->start(path, args, underTest({{"LC_ALL", "ru_RU.UTF-8"}}));
    }

    std::unique_ptr<XSession> session;
};

TEST_F(Program, OpensCentredAndClosesWithExitCodeZero) {
    Process program = start();
    const WindowInfo window = mainWindow(program);
    EXPECT_EQ(window.geometry.width, 651);
    EXPECT_EQ(window.geometry.height, 495);
    EXPECT_NEAR(window.geometry.x, (x->screen_width() - 651) / 2, 2);
    EXPECT_NEAR(window.geometry.y, (x->screen_height() - 495) / 2, 2);
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
    EXPECT_EQ(program.err(), "");
    EXPECT_EQ(program.out(), "");
}

// On a screen smaller than the window (a small one, or a laptop's at scale 2)
// its top-left corner, where the title bar starts, stays on the screen.
struct SmallScreen {
    const char* name;
    int width, height;
    const char* scale;
    friend void PrintTo(const SmallScreen& s, std::ostream* out) { *out << s.name; }
};

class ProgramOnASmallScreen : public Program, public ::testing::WithParamInterface<SmallScreen> {
    void SetUp() override {
        if (!XSession::find_xvfb()) GTEST_SKIP() << "needs Xvfb, which is not installed";
        COATWISE_SKIP_WITHOUT_LOCALE("ru_RU.UTF-8");
        session = std::make_unique<XSession>(GetParam().width, GetParam().height);
        x = session.get();
    }
};

TEST_P(ProgramOnASmallScreen, KeepsItsTopLeftCornerOnTheScreen) {
    Process program =
        x->start(programUnderTest(), {},
                 underTest({{"LC_ALL", "ru_RU.UTF-8"}, {"QT_SCALE_FACTOR", GetParam().scale}}));
    const WindowInfo window = mainWindow(program);
    EXPECT_EQ(window.geometry.x, 0);
    EXPECT_EQ(window.geometry.y, 0);
    const int scale = std::stoi(GetParam().scale);
    EXPECT_EQ(window.geometry.width, 651 * scale) << "only the position changes";
    EXPECT_EQ(window.geometry.height, 495 * scale);
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
}

INSTANTIATE_TEST_SUITE_P(, ProgramOnASmallScreen,
                         ::testing::Values(SmallScreen{"Vga", 640, 480, "1"},
                                           SmallScreen{"LaptopAtScale2", 1280, 800, "2"}),
                         [](const auto& screen) { return std::string(screen.param.name); });

TEST_F(Program, RendersTheWindow) {
    Process program = start();
    const WindowInfo window = mainWindow(program);
    const auto image = x->wait_for_image(
        window.id, [](const Image& i) { return i.distinct_colours() > 20; }, generous);
    ASSERT_TRUE(image) << "the window never painted";
    EXPECT_EQ(image->width, 651);
    EXPECT_EQ(image->height, 495);
    EXPECT_GT(image->fraction_not(image->most_common_colour()), 0.1);
    image->write_png(std::string(SCREENSHOT_DIR) + "/coatwise.png");
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
}

// The pictures at the top of the README: the window as it opens, and the
// error report over it. scripts/screenshots takes them into docs/; every
// other run writes them into the build tree.
std::string pictureDir() {
    const char* dir = std::getenv("COATWISE_SCREENSHOT_DIR");
    return dir && *dir ? dir : SCREENSHOT_DIR;
}

Image crop(const Image& image, const Geometry& g) {
    Image part;
    part.width = g.width;
    part.height = g.height;
    for (int y = g.y; y < g.y + g.height; ++y)
        for (int x = g.x; x < g.x + g.width; ++x) part.pixels.push_back(image.at(x, y));
    return part;
}

TEST_F(Program, TakesTheReadmesPictures) {
    Process program = start();
    const WindowInfo window = mainWindow(program);
    const auto painted = [](const Image& i) { return i.distinct_colours() > 20; };
    const auto opened = x->wait_for_image(window.id, painted, generous);
    ASSERT_TRUE(opened) << "the window never painted";
    opened->write_png(pictureDir() + "/window.png");

    typeInto(window, at::zincDensity, "abc");
    click(window, at::zincEfficiency);
    const Report report = errorReport();
    ASSERT_NE(report.text, "(no dialog)");
    // The report over the window, as a person sees it: the part of the screen
    // both cover. The dialog paints after it maps.
    const Geometry& w = window.geometry;
    const Geometry& d = report.dialog.geometry;
    Geometry both;
    both.x = std::max(0, std::min(w.x, d.x));
    both.y = std::max(0, std::min(w.y, d.y));
    both.width = std::min(x->screen_width(), std::max(w.x + w.width, d.x + d.width)) - both.x;
    both.height = std::min(x->screen_height(), std::max(w.y + w.height, d.y + d.height)) - both.y;
    const auto dialogPainted = x->wait_for_image(report.dialog.id, painted, generous);
    ASSERT_TRUE(dialogPainted) << "the dialog never painted";
    crop(x->screenshot(x->root()), both).write_png(pictureDir() + "/error-report.png");

    x->key(keysym::Escape);
    EXPECT_EQ(exitCode(program), 0);
}

TEST_F(Program, ClickShowsTheRateOfTheTypedPair) {
    Process program = start();
    const WindowInfo window = mainWindow(program);
    EXPECT_EQ(textOf(window, at::cadmiumResult), "9,1");
    typeInto(window, at::cadmiumDensity, "10,0");
    EXPECT_EQ(textOf(window, at::cadmiumResult), "9,1") << "typing alone runs no lookup";
    click(window, at::cadmiumDensity);
    EXPECT_EQ(textOf(window, at::cadmiumResult), "182");
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
}

// A density that is not a number: the report, OK back to an unchanged window,
// the report again on the next click, and Escape ends the program with 0.
TEST_F(Program, ReportsATextThatIsNotANumber) {
    Process program = start();
    const WindowInfo window = mainWindow(program);
    typeInto(window, at::zincDensity, "abc");
    click(window, at::zincEfficiency);
    auto [dialog, text] = errorReport();
    EXPECT_EQ(text, "\"abc\" is an invalid float." + errorTail);
    x->key(keysym::Return);
    ASSERT_TRUE(x->wait_for_window_gone(dialog.id, generous));

    x->focus(window.id);
    EXPECT_EQ(textOf(window, at::zincResult), "12");
    click(window, at::zincEfficiency);
    auto [again, secondText] = errorReport();
    EXPECT_EQ(secondText, text) << "OK does not silence later reports";
    x->key(keysym::Escape);
    EXPECT_EQ(exitCode(program), 0);
}

TEST_F(Program, ClosingTheReportAnswersCancel) {
    Process program = start();
    const WindowInfo window = mainWindow(program);
    typeInto(window, at::zincDensity, "1E99999");
    click(window, at::zincDensity);
    auto [dialog, text] = errorReport();
    EXPECT_EQ(text, "Floating point overflow." + errorTail);
    x->request_close(dialog.id);
    EXPECT_EQ(exitCode(program), 0);
}

TEST_F(Program, DebugLogRecordsReportedErrorsOnlyWhenAsked) {
    const std::string log = std::string(SCREENSHOT_DIR) + "/debug.log";
    std::filesystem::remove(log);
    Process program = start(programUnderTest(), {"--debug-log=" + log, "unrelated-argument"});
    const WindowInfo window = mainWindow(program);
    typeInto(window, at::zincDensity, "x");
    click(window, at::zincDensity);
    auto [dialog, text] = errorReport();
    x->key(keysym::Return);
    ASSERT_TRUE(x->wait_for_window_gone(dialog.id, generous));
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
    std::ifstream in(log);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(written.find("EConvertError"), std::string::npos) << written;
    EXPECT_NE(written.find("\"x\" is an invalid float"), std::string::npos) << written;
}

// Started where the window system cannot be opened, whatever the reason, it
// says so as an error escaping start-up and ends with 217: no abort, no core.
struct NoDisplayCase {
    const char* name;
    std::vector<std::string> env;  // arguments of env(1) before the program
};
void PrintTo(const NoDisplayCase& c, std::ostream* out) { *out << c.name; }

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, ExplainsAndEndsWith217) {
    std::vector<std::string> args = GetParam().env;
    args.push_back(programUnderTest());
    Process program = Process::start("/usr/bin/env", args, {underTest({})});
    const auto status = program.wait(generous);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited()) << "signal " << status->signal;
    EXPECT_EQ(status->code, 217);
    EXPECT_EQ(program.err().rfind("An unhandled exception occurred at $", 0), 0u) << program.err();
    EXPECT_NE(program.err().find("ENoDisplay : No display to show the window on"),
              std::string::npos)
        << program.err();
}

INSTANTIATE_TEST_SUITE_P(
    Program, NoDisplay,
    ::testing::Values(
        NoDisplayCase{"NoneSet",
                      {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"}},
        NoDisplayCase{"NoServerAtDisplay",
                      {"-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", "DISPLAY=:987"}},
        NoDisplayCase{"NoCompositorAtWaylandDisplay",
                      {"-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY=coatwise-none",
                       "XDG_SESSION_TYPE=wayland"}},
        NoDisplayCase{"UnknownPlatform", {"QT_QPA_PLATFORM=bogus"}}),
    [](const auto& c) { return std::string(c.param.name); });

// Qt's own options would mirror, retitle, move or restyle the window; the
// program takes none of them.
TEST_F(Program, QtsOwnOptionsChangeNothing) {
    Process program = start(programUnderTest(), {"-reverse", "-qwindowtitle", "Hello",
                                               "-qwindowgeometry", "300x200+10+10", "-style",
                                               "windows", "-stylesheet", "/nonexistent.qss"});
    const WindowInfo window = mainWindow(program);  // found by its own title
    EXPECT_EQ(window.geometry.width, 651);
    EXPECT_EQ(window.geometry.height, 495);
    EXPECT_NEAR(window.geometry.x, (x->screen_width() - 651) / 2, 2);
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
}

// Started with its standard descriptors closed, the program must not take the
// display connection for one of them: it runs and answers as usual.
TEST_F(Program, RunsWithItsStandardDescriptorsClosed) {
    Process program = start("/bin/sh", {"-c", "exec \"$0\" 0<&- 1>&- 2>&-", programUnderTest()});
    const WindowInfo window = mainWindow(program);
    typeInto(window, at::zincDensity, "5");
    click(window, at::zincDensity);
    EXPECT_EQ(textOf(window, at::zincResult), "60");
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
}

TEST_F(Program, SeveralCopiesRunSideBySide) {
    std::vector<Process> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(start());
    auto mainWindows = [&] {
        std::vector<WindowInfo> found;
        for (const WindowInfo& w : x->top_level_windows()) {
            if (w.title == "  Coatwise") found.push_back(w);
        }
        return found;
    };
    const auto deadline = std::chrono::steady_clock::now() + generous;
    while (mainWindows().size() < 3 && std::chrono::steady_clock::now() < deadline) {
        x->wait_for_map(1s);
    }
    const auto windows = mainWindows();
    ASSERT_EQ(windows.size(), 3u);
    for (const WindowInfo& w : windows) x->request_close(w.id);
    for (Process& p : copies) EXPECT_EQ(exitCode(p), 0);
}

}  // namespace
}  // namespace coatwise::test
