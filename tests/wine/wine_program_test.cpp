// The Windows program as a user gets it: its zip unpacked into a fresh Wine
// prefix that sees no other file of this machine (no Z: drive), run under a
// private Xvfb and used through real X input. Wine's windows are X windows
// whose geometry is the client area, and Wine hands its clipboard to X, so the
// texts are read the way a person would copy them.
//
//   wine_program_test <zip> <output directory>
//
// Wine takes the user's locale from LC_ALL / LC_MESSAGES / LANG; the
// registry's "HKCU\Control Panel\International" sDecimal and sThousand
// override its separators until the locale changes, when Wine writes them
// afresh. Each row below sets the number format one of these ways.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "window_user.h"

namespace coatwise::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto generous = 60s;

std::string zipPath;
fs::path outputDir;

const std::string errorTail =
    // Wine turns the dialog's CR LF line breaks into LF on the X clipboard.
    "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";

struct NumberLocale {
    const char* name;
    const char* unixLocale;       // LC_ALL for Wine
    const char* registryDecimal;  // sDecimal set in the registry, or nullptr
    char decimal;                 // the separator the program should use
    char other;                   // the one it should refuse
};

const NumberLocale numberLocales[] = {
    {"RussianCommaFromLocale", "ru_RU.UTF-8", nullptr, ',', '.'},
    {"EnglishPointFromLocale", "en_US.UTF-8", nullptr, '.', ','},
    {"RussianWithPointSetInRegistry", "ru_RU.UTF-8", ".", '.', ','},
};

void PrintTo(const NumberLocale& locale, std::ostream* os) { *os << locale.name; }

std::string withSeparator(std::string text, char separator) {
    for (char& c : text)
        if (c == ',') c = separator;
    return text;
}

// One Xvfb and one Wine prefix for the whole run.
class WineProgram : public ::testing::TestWithParam<NumberLocale>, protected WindowUser {
protected:
    WineProgram() : WindowUser(generous) { x = session; }

    static void SetUpTestSuite() {
        session = new XSession();
        prefix = outputDir / "prefix";
        fs::remove_all(prefix);
        fs::create_directories(outputDir);
        const auto start = Clock::now();
        ASSERT_EQ(run("wine", {"wineboot", "--init"}, "en_US.UTF-8", 300s), 0);
        run("wineserver", {"-w"}, "en_US.UTF-8", 120s);
        std::printf("[ wine     ] fresh prefix in %.1f s\n", seconds(Clock::now() - start));
        // Only C: stays: the program finds nothing outside its own folder.
        fs::remove(prefix / "dosdevices" / "z:");
        ASSERT_EQ(run("unzip", {"-q", zipPath, "-d", (prefix / "drive_c").string()}, "C", 60s), 0);
        const std::string folder = fs::path(zipPath).stem().string();
        ASSERT_TRUE(fs::exists(prefix / "drive_c" / folder / "coatwise.exe"));
        exePath = "C:\\" + folder + "\\coatwise.exe";
    }

    static void TearDownTestSuite() {
        run("wineserver", {"-k"}, "C", 60s);
        delete session;
        session = nullptr;
    }

    void SetUp() override {
        // Each test starts Wine afresh, in its own locale.
        run("wineserver", {"-k"}, "C", 60s);
        const NumberLocale& locale = GetParam();
        const std::string key = "HKCU\\Control Panel\\International";
        if (locale.registryDecimal) {
            ASSERT_EQ(run("wine",
                          {"reg", "add", key, "/v", "sDecimal", "/d", locale.registryDecimal, "/f"},
                          locale.unixLocale, generous),
                      0);
        } else {
            run("wine", {"reg", "delete", key, "/v", "sDecimal", "/f"}, locale.unixLocale,
                generous);
        }
        run("wineserver", {"-k"}, "C", 60s);
    }

    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

    static Environment environment(const std::string& locale) {
        Environment env;
        for (auto& [name, value] : session->child_environment())
            if (name != "QT_QPA_PLATFORM") env.emplace_back(name, value);
        env.insert(env.end(), {{"WINEPREFIX", prefix.string()},
                               {"WINEDEBUG", "-all"},
                               // No offer to install Mono or Gecko.
                               {"WINEDLLOVERRIDES", "mscoree,mshtml="},
                               {"LC_ALL", locale},
                               {"LANG", locale},
                               {"QT_QPA_PLATFORM", "windows"}});
        return env;
    }

    static int run(const std::string& command, const std::vector<std::string>& args,
                   const std::string& locale, Milliseconds timeout) {
        Process p =
            Process::start(command, args, {environment(locale), Output::capture, Output::capture});
        const auto status = p.wait(timeout);
        if (!status) {
            p.kill();
            ADD_FAILURE() << command << " did not end";
            return -1;
        }
        return status->result();
    }

    Process start() {
        return Process::start(
            "wine", {exePath},
            {environment(GetParam().unixLocale), Output::capture, Output::capture});
    }

    inline static XSession* session = nullptr;
    inline static fs::path prefix;
    inline static std::string exePath;  // the program, as Wine names it
};

// What Windows reads of the file before it runs a line of it: a GUI program
// (no console window), the icon Explorer shows, and the manifest.
TEST(WindowsProgramFile, IsAGuiProgramWithItsIconAndManifest) {
    const std::string folder = fs::path(zipPath).stem().string();
    Process unzip = Process::start("unzip", {"-p", zipPath, folder + "/coatwise.exe"}, {});
    ASSERT_TRUE(unzip.wait(60s));
    const std::string exe = unzip.out();
    ASSERT_GT(exe.size(), 0x40u);
    auto le = [&](std::size_t at, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(exe.at(at + std::size_t(i)));
        return value;
    };
    const std::size_t pe = le(0x3c, 4);
    ASSERT_EQ(exe.substr(pe, 4), std::string("PE\0\0", 4));
    const std::size_t optional = pe + 24;
    EXPECT_EQ(le(optional, 2), 0x20bu) << "not a 64-bit program";
    EXPECT_EQ(le(optional + 68, 2), 2u) << "not the GUI subsystem";
    const std::string mainIcon("M\0A\0I\0N\0I\0C\0O\0N\0", 16);  // resource names are UTF-16
    EXPECT_NE(exe.find(mainIcon), std::string::npos);
    EXPECT_NE(exe.find("name=\"Coatwise.Coatwise\""), std::string::npos);
}

TEST_P(WineProgram, OpensAtItsSizeAndClosingExitsZero) {
    // The first start also starts Wine's own services; the second finds them running.
    for (const char* kind : {"cold", "warm"}) {
        const auto launched = Clock::now();
        Process program = this->start();
        const WindowInfo window = mainWindow(program);
        const auto mapped = Clock::now();
        const auto image = x->wait_for_image(
            window.id, [](const Image& i) { return i.distinct_colours() > 20; }, generous);
        std::printf("[ wine     ] %s start to window %.2f s, painted after %.2f s\n", kind,
                    seconds(mapped - launched), seconds(Clock::now() - launched));
        EXPECT_EQ(window.geometry.width, 651);
        EXPECT_EQ(window.geometry.height, 495);
        ASSERT_TRUE(image) << "the window never painted";
        image->write_png(
            (outputDir / (std::string("coatwise-") + GetParam().name + ".png")).string());
        x->request_close(window.id);
        EXPECT_EQ(exitCode(program), 0);
    }
}

TEST_P(WineProgram, ZincDensityFiveShowsSixty) {
    Process program = start();
    const WindowInfo window = mainWindow(program);
    typeInto(window, at::zincDensity, "5");
    click(window, at::zincDensity);
    EXPECT_EQ(textOf(window, at::zincResult), "60");
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
}

// "2,0" A/dm² with the locale's separator is a density of the cadmium table;
// written with the other separator it is no number: the report, and OK goes on.
TEST_P(WineProgram, DensityTextFollowsTheLocaleSeparator) {
    const NumberLocale& locale = GetParam();
    Process program = start();
    const WindowInfo window = mainWindow(program);
    EXPECT_EQ(textOf(window, at::cadmiumResult), withSeparator("9,1", locale.decimal));
    typeInto(window, at::cadmiumDensity, withSeparator("2,0", locale.decimal));
    click(window, at::cadmiumDensity);
    EXPECT_EQ(textOf(window, at::cadmiumResult), withSeparator("36,4", locale.decimal));

    const std::string refused = withSeparator("0,5", locale.other);
    typeInto(window, at::cadmiumDensity, refused);
    click(window, at::cadmiumDensity);
    auto [dialog, text] = errorReport();
    EXPECT_EQ(text, "\"" + refused + "\" is an invalid float." + errorTail);
    x->key(keysym::Return);
    ASSERT_TRUE(x->wait_for_window_gone(dialog.id, generous));
    x->focus(window.id);
    EXPECT_EQ(textOf(window, at::cadmiumResult), withSeparator("36,4", locale.decimal));
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
}

TEST_P(WineProgram, TextThatIsNotANumberIsReportedAndCancelEndsWithZero) {
    Process program = start();
    const WindowInfo window = mainWindow(program);
    typeInto(window, at::zincDensity, "abc");
    click(window, at::zincDensity);
    auto [dialog, text] = errorReport();
    EXPECT_EQ(text, "\"abc\" is an invalid float." + errorTail);
    if (const auto image = x->wait_for_image(
            dialog.id, [](const Image& i) { return i.distinct_colours() > 2; }, generous))
        image->write_png(
            (outputDir / (std::string("error-dialog-") + GetParam().name + ".png")).string());
    // OK has the focus; Tab moves it to Cancel, Space presses that.
    x->key(keysym::Tab);
    x->key(' ');
    EXPECT_EQ(exitCode(program), 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, WineProgram, ::testing::ValuesIn(numberLocales),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace coatwise::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <coatwise-...-windows-x86_64.zip> <output directory>\n",
                     argv[0]);
        return 2;
    }
    coatwise::test::zipPath = std::filesystem::absolute(argv[1]).string();
    coatwise::test::outputDir = std::filesystem::absolute(argv[2]);
    if (!coatwise::test::XSession::find_xvfb()) {
        std::fprintf(stderr, "Xvfb is not installed\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
