// The Windows program as a user gets it: its zip unpacked into a fresh Wine
// prefix that sees no other file of this machine (no Z: drive), run under a
// private Xvfb and used through real X input. Wine's windows are X windows
// whose geometry is the client area, and Wine hands its clipboard to X, so the
// texts are read the way a person would copy them.
//
//   wine_program_test <zip> <helpers folder> <output directory>
//
// Wine takes the user's locale from LC_ALL / LC_MESSAGES / LANG; the
// registry's "HKCU\Control Panel\International" sDecimal and sThousand
// override its separators until the locale changes, when Wine writes them
// afresh. Each row below sets the number format one of these ways. The
// helpers folder holds regional_settings.exe and refresh_locale.dll, which
// change the decimal separator while the program runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "window_user.h"
#include "wine_prefix.h"

namespace coatwise::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto generous = 60s;

std::string zipPath;
fs::path helpersDir;
fs::path outputDir;

const std::string internationalKey = "HKCU\\Control Panel\\International";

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

// One Xvfb and one Wine prefix, the zip unpacked into it, for the whole run.
class WineZip : public ::testing::Test, protected WindowUser {
protected:
    WineZip() : WindowUser(generous) { x = session; }

    static void SetUpTestSuite() {
        session = new XSession();
        const auto start = Clock::now();
        prefix = new WinePrefix(*session, outputDir / "prefix");
        std::printf("[ wine     ] fresh prefix in %.1f s\n", seconds(Clock::now() - start));
        const fs::path driveC = prefix->hostPath("C:\\");
        ASSERT_EQ(prefix->run("unzip", {"-q", zipPath, "-d", driveC.string()}, "C", 60s).code, 0);
        const std::string folder = fs::path(zipPath).stem().string();
        ASSERT_TRUE(fs::exists(driveC / folder / "coatwise.exe"));
        exePath = "C:\\" + folder + "\\coatwise.exe";
    }

    static void TearDownTestSuite() {
        delete prefix;
        prefix = nullptr;
        delete session;
        session = nullptr;
    }

    // Starts Wine afresh in `locale`, with the registry's decimal separator
    // `registryDecimal`, or Wine's own for the locale when it is nullptr.
    static void freshWine(const char* locale, const char* registryDecimal) {
        prefix->stopAll();
        if (registryDecimal) {
            ASSERT_EQ(prefix
                          ->run("wine",
                                {"reg", "add", internationalKey, "/v", "sDecimal", "/d",
                                 registryDecimal, "/f"},
                                locale, generous)
                          .code,
                      0);
        } else {
            prefix->run("wine", {"reg", "delete", internationalKey, "/v", "sDecimal", "/f"}, locale,
                        generous);
        }
        prefix->stopAll();
    }

    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

    inline static XSession* session = nullptr;
    inline static WinePrefix* prefix = nullptr;
    inline static std::string exePath;  // the program, as Wine names it
};

class WineProgram : public WineZip, public ::testing::WithParamInterface<NumberLocale> {
protected:
    // Each test starts Wine afresh, in its own locale.
    void SetUp() override { freshWine(GetParam().unixLocale, GetParam().registryDecimal); }

    Process start() { return prefix->start(exePath, {}, GetParam().unixLocale); }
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

// A click on a selector's drop-down button opens its list, a pop-up window of
// its own below the selector; a row clicked in it becomes the selector's text
// and closes it. Picking runs no lookup: the result stays as the click on the
// button left it. The screen with the list open is kept beside the window's.
TEST_P(WineProgram, AClickOnTheDropDownButtonOpensTheList) {
    Process program = start();
    const WindowInfo window = mainWindow(program);
    click(window, at::zincDensityButton);
    // The pop-up hint is a pop-up window too, one line high; the list is eight rows.
    std::optional<WindowInfo> list;
    const auto deadline = Clock::now() + generous;
    while (!list && Clock::now() < deadline) {
        for (const WindowInfo& w : x->top_level_windows())
            if (w.override_redirect && w.geometry.height > 100 &&
                w.geometry.y >= window.geometry.y + at::firstRow)
                list = w;
        if (!list) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(list) << "no list opened below the zinc density selector";
    if (const auto image = x->wait_for_image(
            x->root(), [](const Image& i) { return i.distinct_colours() > 20; }, generous))
        image->write_png(
            (outputDir / (std::string("list-open-") + GetParam().name + ".png")).string());
    // Escape closes it and raises nothing.
    x->key(keysym::Escape);
    ASSERT_TRUE(x->wait_for_window_gone(list->id, generous)) << "Escape left the list open";
    const std::string resultAfterClick = textOf(window, at::zincResult);
    click(window, at::zincDensityButton);
    x->sync();
    std::this_thread::sleep_for(500ms);
    std::optional<WindowInfo> reopened;
    for (const WindowInfo& w : x->top_level_windows())
        if (w.override_redirect && w.geometry.height > 100) reopened = w;
    ASSERT_TRUE(reopened) << "the list did not open a second time";
    // Eight of its ten rows show (the layout's drop-down count); the fourth is "4".
    x->click(reopened->id, reopened->geometry.width / 4, reopened->geometry.height * 7 / 16);
    ASSERT_TRUE(x->wait_for_window_gone(reopened->id, generous)) << "the list stayed open";
    EXPECT_EQ(textOf(window, at::zincResult), resultAfterClick);
    // Reading the selector clicks it, so it comes last.
    EXPECT_EQ(textOf(window, at::zincDensity), "4");
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, WineProgram, ::testing::ValuesIn(numberLocales),
                         [](const auto& c) { return std::string(c.param.name); });

// Qt 6.8 takes its Windows 11 style by itself on Windows 11; the program
// keeps the Windows Vista style there, as on Windows 10. Told by Qt's own
// -style option to take the Windows 11 style, as Qt's default would be, it
// draws the same window to the pixel; and where Wine offers Windows 11 as a
// version (Wine 9 and later), so it does with the prefix playing Windows 11.
TEST_F(WineZip, KeepsItsLookOnWindows11) {
    WinePrefix own(*session, outputDir / "prefix-windows11");
    ASSERT_EQ(own.run("unzip", {"-q", zipPath, "-d", own.hostPath("C:\\").string()}, "C", 60s).code,
              0);
    auto window = [&](const std::vector<std::string>& args, const std::string& name) {
        Process program = own.start(exePath, args, "ru_RU.UTF-8");
        const WindowInfo info = mainWindow(program);
        auto image = x->wait_for_image(
            info.id, [](const Image& i) { return i.distinct_colours() > 20; }, generous);
        x->request_close(info.id);
        EXPECT_EQ(exitCode(program), 0);
        if (!image) {
            ADD_FAILURE() << name << ": the window never painted";
            return Image{};
        }
        image->write_png((outputDir / ("windows11-" + name + ".png")).string());
        return *image;
    };
    own.setWindowsVersion("win10");
    const Image windows10 = window({}, "windows10");
    EXPECT_EQ(window({"-style", "windows11"}, "qt-windows11-style").pixels, windows10.pixels)
        << "the Windows 11 style asked for through Qt changed the window";

    // Wine 8's winecfg knows no "win11" and says so; a later one may take it
    // and still report an older build.
    const bool taken = own.run("wine", {"winecfg", "/v", "win11"}, "C", generous).code == 0;
    own.run("wineserver", {"-w"}, "C", generous);
    const auto build =
        own.run("wine",
                {"reg", "query", "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion", "/v",
                 "CurrentBuildNumber"},
                "C", generous);
    const auto number = build.out.find_first_of("0123456789", build.out.find("REG_SZ"));
    if (!taken || number == std::string::npos || std::stoi(build.out.substr(number)) < 22000) {
        std::printf("[ wine     ] this Wine offers no Windows 11\n");
        return;
    }
    EXPECT_EQ(window({}, "windows11").pixels, windows10.pixels)
        << "the window under Windows 11 is not the one under Windows 10";
}

// The user changes the decimal separator in the Windows settings while the
// program runs: the list items and the start results follow it at once, a
// text the user typed and a rate the lookup wrote stay as they are, and the
// next click computes with the new separator.
class RegionalSettingsChange : public WineZip {
protected:
    static constexpr const char* locale = "ru_RU.UTF-8";  // a decimal comma to start from

    void SetUp() override {
        freshWine(locale, nullptr);
        const fs::path folder = prefix->hostPath("C:\\coatwise-test");
        fs::create_directories(folder);
        for (const char* helper : {"regional_settings.exe", "refresh_locale.dll"})
            fs::copy_file(helpersDir / helper, folder / helper,
                          fs::copy_options::overwrite_existing);
    }

    void changeDecimalSeparator(const std::string& separator) {
        const auto result = prefix->run(
            "wine", {"C:\\coatwise-test\\regional_settings.exe", "  Coatwise", separator}, locale,
            generous);
        ASSERT_EQ(result.code, 0) << result.err;
    }
};

TEST_F(RegionalSettingsChange, WindowFollowsTheNewDecimalSeparator) {
    Process program = prefix->start(exePath, {}, locale);
    const WindowInfo window = mainWindow(program);
    EXPECT_EQ(textOf(window, at::cadmiumResult), "9,1");

    ASSERT_NO_FATAL_FAILURE(changeDecimalSeparator("."));
    EXPECT_EQ(textOf(window, at::cadmiumResult), "9.1");
    // Reading the selector clicks it: its item converts with the new separator.
    EXPECT_EQ(textOf(window, at::cadmiumDensity), "0.5");
    typeInto(window, at::cadmiumDensity, "2.0");
    click(window, at::cadmiumDensity);
    EXPECT_EQ(textOf(window, at::cadmiumResult), "36.4");

    // Back to the comma: a typed text that is no item ("2.0" would be taken
    // for its item when the selector loses the focus) is still there as
    // typed, and is now refused.
    typeInto(window, at::cadmiumDensity, "2.00");
    ASSERT_NO_FATAL_FAILURE(changeDecimalSeparator(","));
    click(window, at::cadmiumDensity);
    auto [dialog, text] = errorReport();
    EXPECT_EQ(text, "\"2.00\" is an invalid float." + errorTail);
    x->key(keysym::Return);
    ASSERT_TRUE(x->wait_for_window_gone(dialog.id, generous));
    x->focus(window.id);
    EXPECT_EQ(textOf(window, at::cadmiumResult), "36.4");
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
}

}  // namespace
}  // namespace coatwise::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s <coatwise-...-windows-x86_64.zip> <helpers folder> <output "
                     "directory>\n",
                     argv[0]);
        return 2;
    }
    coatwise::test::zipPath = std::filesystem::absolute(argv[1]).string();
    coatwise::test::helpersDir = std::filesystem::absolute(argv[2]);
    coatwise::test::outputDir = std::filesystem::absolute(argv[3]);
    if (!coatwise::test::XSession::find_xvfb()) {
        std::fprintf(stderr, "Xvfb is not installed\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
