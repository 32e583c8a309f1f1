// What is installed beside the program, found from the program's own place
// (<prefix>/bin/coatwise) the way a desktop finds it: the desktop entry that
// starts it, the icon that entry names, the AppStream metainfo, the manual
// page and the licence. COATWISE_PROGRAM names the installed program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

namespace fs = std::filesystem;

const std::string appId = "io.github.coatwise.Coatwise";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string match(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "";
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        const char* named = std::getenv("COATWISE_PROGRAM");
        ASSERT_TRUE(named && *named) << "COATWISE_PROGRAM names no installed program";
        program = named;
        ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is not an installed program";
        prefix = program.parent_path().parent_path();
        share = prefix / "share";
    }

    fs::path program, prefix, share;
};

TEST_F(Installed, DesktopEntryStartsTheProgramByItsName) {
    const std::string entry = readFile(share / "applications" / (appId + ".desktop"));
    ASSERT_FALSE(entry.empty()) << "no desktop entry under " << share / "applications";
    // Exec names the program as found on PATH: the installed one's file name.
    EXPECT_EQ(match(entry, "\nExec=([^\n]*)"), program.filename().string());
    EXPECT_EQ(match(entry, "\nType=([^\n]*)"), "Application");
}

// Flatpak and AppStream look for the icon by the application id: the entry
// names it so, and the theme has it at every size a desktop asks for.
TEST_F(Installed, DesktopEntryNamesAnIconTheThemeHolds) {
    const std::string entry = readFile(share / "applications" / (appId + ".desktop"));
    const std::string icon = match(entry, "\nIcon=([^\n]*)");
    EXPECT_EQ(icon, appId);
    const fs::path hicolor = share / "icons/hicolor";
    EXPECT_TRUE(fs::is_regular_file(hicolor / "scalable/apps" / (icon + ".svg")));
    for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128",
                             "256x256"}) {
        EXPECT_TRUE(fs::is_regular_file(hicolor / size / "apps" / (icon + ".png"))) << size;
    }
}

TEST_F(Installed, MetainfoLaunchesTheDesktopEntryAndProvidesTheProgram) {
    const std::string metainfo = readFile(share / "metainfo" / (appId + ".metainfo.xml"));
    ASSERT_FALSE(metainfo.empty()) << "no metainfo under " << share / "metainfo";
    EXPECT_EQ(match(metainfo, "<id>([^<]*)<"), appId);
    EXPECT_TRUE(fs::exists(share / "applications" /
                           match(metainfo, "<launchable type=\"desktop-id\">([^<]*)<")));
    EXPECT_EQ(match(metainfo, "<binary>([^<]*)<"), program.filename().string());
}

TEST_F(Installed, HasItsManualPage) {
    EXPECT_TRUE(fs::is_regular_file(share / "man/man1/coatwise.1.gz") ||
                fs::is_regular_file(share / "man/man1/coatwise.1"));
}

// Installed by `cmake --install`, the plain notice and, unless the build
// leaves it to the packager (COATWISE_INSTALL_LICENSE), the licence; from the
// Debian package, Debian's copyright file, which carries the licence.
TEST_F(Installed, CarriesItsLicence) {
    const fs::path licencePath = share / "licenses/coatwise/LICENSE";
    const std::string licence = readFile(licencePath);
    const std::string notice = readFile(share / "doc/coatwise/README");
    const std::string debian = readFile(share / "doc/coatwise/copyright");
    if (!debian.empty()) {
        EXPECT_NE(debian.find("License: GPL-3+"), std::string::npos);
        EXPECT_FALSE(fs::exists(licencePath)) << "lintian's extra-license-file";
    } else {
        EXPECT_NE(notice.find("either version 3 of the License, or (at your option) any later"),
                  std::string::npos);
        if (COATWISE_EXPECT_LICENSE_FILE) {
            EXPECT_NE(licence.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
            EXPECT_NE(licence.find("Version 3, 29 June 2007"), std::string::npos);
        } else {
            EXPECT_FALSE(fs::exists(licencePath)) << "built with COATWISE_INSTALL_LICENSE=OFF";
        }
    }
}

}  // namespace
