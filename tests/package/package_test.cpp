// The Debian package, looked at the way a packager and a user meet it: the
// files it lists and where they land, the documents naming its version, the
// dependencies, lintian's verdict, and the installed program at work. The
// package_build step (make_package.cmake) has built it and unpacked it into
// COATWISE_PACKAGE_DIR/root with dpkg -x.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "test_locale.h"
#include "window_user.h"

namespace coatwise::test {
namespace {

namespace fs = std::filesystem;

// How long InstalledProgram lets WindowUser wait; the command-line tools have their own limit of
// 120 s in run().
constexpr auto generous = 30s;
// Keep this above root: globals of one source file are initialised in the order they are defined,
// and root is built from it.
const fs::path packageDir = COATWISE_PACKAGE_DIR;
const fs::path root = packageDir / "root";

// Reads the bytes unchanged. A file that can't be opened gives an empty string and no error, so a
// missing document shows up as a failed comparison in the test that wanted its text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A file that can't be opened gives an empty string, as in readFile().
std::string gunzip(const fs::path& path) {
    std::string text;
    if (gzFile file = gzopen(path.c_str(), "rb")) {
        char buffer[4096];
        // gzread returns the number of bytes unpacked, 0 at the end and -1 on an error, so both
        // ends stop the loop and the text unpacked so far is kept.
        for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        gzclose(file);
    }
    return text;
}

// The value of a desktop entry key, or of an element of the metainfo.
std::string match(const std::string& text, const std::string& pattern) {
    // The pattern needs a group 1, and the first match in the text decides. With "\nIcon=([^\n]*)"
    // a line "Icon=abc" gives "abc"; no match gives an empty string.
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "";
}

// A code of -1 stands for a program that gave no exit status in time.
struct Finished {
    int code = -1;
    std::string out, err;
};

// Runs a tool to its end and collects what it wrote. After a timeout the code is -1 and err says
// so, which means a caller that compares the code with 0 and prints err reports the reason by
// itself.
Finished run(const std::string& program, const std::vector<std::string>& args) {
    Process p = Process::start(program, args, {});
    const auto status = p.wait(120s);
    if (!status) return {-1, p.out(), p.err() + "(still running after 120 s)"};
    return {status->result(), p.out(), p.err()};
}

// Finds the .deb anew for each test, since GoogleTest makes a fresh fixture every time. A skip or
// a failed assertion in SetUp keeps the test's body from running, so the bodies can rely on deb
// being set.
class Package : public ::testing::Test {
protected:
    void SetUp() override {
        // The presence of skipped.txt turns every test of this fixture into a skip, with the
        // file's text as the reason.
        if (fs::exists(packageDir / "skipped.txt"))
            GTEST_SKIP() << readFile(packageDir / "skipped.txt");
        // Directory order is unspecified and the last match is kept, so the directory is expected
        // to hold a single .deb.
        for (const auto& entry : fs::directory_iterator(packageDir)) {
            if (entry.path().extension() == ".deb") deb = entry.path();
        }
        ASSERT_FALSE(deb.empty()) << "no .deb in " << packageDir << ": see the test package_build";
    }

    // Asked for one field, dpkg-deb prints its value without the name; only the first line is
    // returned. The check is an EXPECT because an ASSERT can't be used in a function that returns
    // a value.
    std::string field(const std::string& name) {
        const Finished r = run("dpkg-deb", {"--field", deb, name});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out.substr(0, r.out.find('\n'));
    }

    fs::path deb;
};

// --- the files, where the package's list says -------------------------------

struct FileCase {
    const char* name;
    const char* path;
};

// Without this GoogleTest would print the raw bytes of the struct, which are pointers.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

// Paths are relative to the package's root, without the "./" that the listing puts in front. The
// names become parts of test names, so they must be unique and made of letters, digits and
// underscores.
const FileCase kFiles[] = {
    {"program", "usr/bin/coatwise"},
    {"desktop_entry", "usr/share/applications/io.github.coatwise.Coatwise.desktop"},
    {"metainfo", "usr/share/metainfo/io.github.coatwise.Coatwise.metainfo.xml"},
    {"icon_scalable", "usr/share/icons/hicolor/scalable/apps/coatwise.svg"},
    {"icon_16", "usr/share/icons/hicolor/16x16/apps/coatwise.png"},
    {"icon_22", "usr/share/icons/hicolor/22x22/apps/coatwise.png"},
    {"icon_24", "usr/share/icons/hicolor/24x24/apps/coatwise.png"},
    {"icon_32", "usr/share/icons/hicolor/32x32/apps/coatwise.png"},
    {"icon_48", "usr/share/icons/hicolor/48x48/apps/coatwise.png"},
    {"icon_64", "usr/share/icons/hicolor/64x64/apps/coatwise.png"},
    {"icon_128", "usr/share/icons/hicolor/128x128/apps/coatwise.png"},
    {"icon_256", "usr/share/icons/hicolor/256x256/apps/coatwise.png"},
    {"icon_scalable_under_the_id",
     "usr/share/icons/hicolor/scalable/apps/io.github.coatwise.Coatwise.svg"},
    {"icon_48_under_the_id", "usr/share/icons/hicolor/48x48/apps/io.github.coatwise.Coatwise.png"},
    {"manual_page", "usr/share/man/man1/coatwise.1.gz"},
    {"copyright", "usr/share/doc/coatwise/copyright"},
    {"changelog", "usr/share/doc/coatwise/changelog.gz"},
};

class PackageFile : public Package, public ::testing::WithParamInterface<FileCase> {};

TEST_P(PackageFile, IsListedAndInstalled) {
    const Finished listing = run("dpkg-deb", {"--contents", deb});
    ASSERT_EQ(listing.code, 0) << listing.err;
    const std::string path = GetParam().path;
    // The leading "-" admits regular files only, not directories ("d") or links ("l"). "[^\n]*"
    // keeps the match within one line, and the final "\n" makes the path end there. The path's
    // dots match any character here; the next check asks for the exact name.
    EXPECT_TRUE(std::regex_search(listing.out, std::regex("(^|\n)-[^\n]* \\./" + path + "\n")))
        << "not a file in the package:\n"
        << listing.out;
    // Fatal, because fs::file_size throws on a path that doesn't exist.
    ASSERT_TRUE(fs::is_regular_file(root / path));
    EXPECT_GT(fs::file_size(root / path), 0u);
}

INSTANTIATE_TEST_SUITE_P(Package, PackageFile, ::testing::ValuesIn(kFiles),
                         [](const auto& c) { return std::string(c.param.name); });

// Debian's copyright file carries the licence: the plain notice and licence
// that `cmake --install` gives other distributions stay out of the package.
TEST_F(Package, HoldsDebiansDocumentsInPlaceOfThePlainOnes) {
    EXPECT_FALSE(fs::exists(root / "usr/share/licenses"));
    EXPECT_FALSE(fs::exists(root / "usr/share/doc/coatwise/README"));
    EXPECT_NE(readFile(root / "usr/share/doc/coatwise/copyright").find("Format: https://www.debian.org"),
              std::string::npos);
}

// Whatever the builder's umask: directories and the program 0755, every
// other file 0644, all owned by root.
TEST_F(Package, ModesAreTheStandardOnes) {
    const Finished listing = run("dpkg-deb", {"--contents", deb});
    ASSERT_EQ(listing.code, 0) << listing.err;
    std::istringstream lines(listing.out);
    // Counts the lines, so that an empty listing can't pass for one with the right modes.
    int seen = 0;
    for (std::string line; std::getline(lines, line); ++seen) {
        // The space and "./" tie the match to the start of the path; the "-" leaves out the
        // directory usr/bin/ itself, which the next line covers by its "d".
        const bool program = line.find(" ./usr/bin/") != std::string::npos && line[0] == '-';
        const std::string wanted =
            line[0] == 'd' || program ? "rwxr-xr-x root/root " : "rw-r--r-- root/root ";
        // Skips the type letter and compares the rest: "drwxr-xr-x root/root ..." must go on with
        // "rwxr-xr-x root/root ". The closing space ends the group's name. A symbolic link is
        // listed as rwxrwxrwx and so fails wherever it is.
        EXPECT_EQ(line.substr(1, wanted.size()), wanted) << line;
    }
    EXPECT_GT(seen, 0);
    // The .deb's own members too: debian-binary, control.tar.*, data.tar.*.
    const Finished members = run("ar", {"tv", deb.string()});
    ASSERT_EQ(members.code, 0) << members.err;
    std::istringstream memberLines(members.out);
    // ar prints no type letter, so the comparison starts at 0: nine characters of mode, a space,
    // "0/0" and a space make 14.
    for (std::string line; std::getline(memberLines, line);)
        EXPECT_EQ(line.substr(0, 14), "rw-r--r-- 0/0 ") << line;
}

// --- the files pointing at each other ----------------------------------------

TEST_F(Package, DesktopEntryStartsTheInstalledProgramWithAnInstalledIcon) {
    const std::string entry =
        readFile(root / "usr/share/applications/io.github.coatwise.Coatwise.desktop");
    // The newline in front ties the key to the start of a line, so that "TryExec=" isn't taken for
    // it. The whole value is used as a file name below, so arguments after the program's name
    // would fail the test.
    const std::string exec = match(entry, "\nExec=([^\n]*)");
    const std::string icon = match(entry, "\nIcon=([^\n]*)");
    EXPECT_EQ(access((root / "usr/bin" / exec).c_str(), X_OK), 0) << "Exec=" << exec;
    // Icon holds a theme name without directory or extension; both are added here for the scalable
    // and the 48-pixel icon.
    EXPECT_TRUE(fs::exists(root / "usr/share/icons/hicolor/scalable/apps" / (icon + ".svg")));
    EXPECT_TRUE(fs::exists(root / "usr/share/icons/hicolor/48x48/apps" / (icon + ".png")));
}

TEST_F(Package, MetainfoLaunchesTheInstalledDesktopEntryUnderTheGpl) {
    const std::string metainfo =
        readFile(root / "usr/share/metainfo/io.github.coatwise.Coatwise.metainfo.xml");
    // A desktop-id is the entry's file name with its .desktop suffix, so it is appended to the
    // directory as it stands.
    const std::string launchable = match(metainfo, "<launchable type=\"desktop-id\">([^<]*)<");
    EXPECT_TRUE(fs::exists(root / "usr/share/applications" / launchable)) << launchable;
    EXPECT_TRUE(fs::exists(root / "usr/bin" / match(metainfo, "<binary>([^<]*)<")));
    EXPECT_EQ(match(metainfo, "<project_license>([^<]*)<"), "GPL-3.0-or-later");
}

// --- every document names the packaged version --------------------------------

struct VersionCase {
    const char* name;
    const char* path;
    // Chooses gunzip() over readFile().
    bool compressed;
    const char* pattern;  // its group 1 is the version the document names first
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

const VersionCase kVersions[] = {
    {"changelog_top_entry", "usr/share/doc/coatwise/changelog.gz", true, "^coatwise \\(([^)]*)\\)"},
    {"metainfo_latest_release", "usr/share/metainfo/io.github.coatwise.Coatwise.metainfo.xml",
     false, "<release version=\"([^\"]*)\""},
    {"manual_page_footer", "usr/share/man/man1/coatwise.1.gz", true,
     "\n\\.TH [^\n]*\"Coatwise ([^\"]*)\""},
};

class PackageVersion : public Package, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(PackageVersion, IsThePackagesVersion) {
    const fs::path path = root / GetParam().path;
    const std::string text = GetParam().compressed ? gunzip(path) : readFile(path);
    // Whole strings are compared, so a suffix present in only one of the two fails. A missing
    // document gives an empty text, hence an empty match, and fails too.
    EXPECT_EQ(match(text, GetParam().pattern), field("Version"));
}

INSTANTIATE_TEST_SUITE_P(Package, PackageVersion, ::testing::ValuesIn(kVersions),
                         [](const auto& c) { return std::string(c.param.name); });

// --- what it needs where it is installed --------------------------------------

struct DependencyCase {
    const char* name;
    // Goes into a regular expression as it is, which is why the plus signs of libstdc++6 are
    // escaped in the table.
    const char* package;
};

void PrintTo(const DependencyCase& c, std::ostream* out) { *out << c.name; }

const DependencyCase kDependencies[] = {
    {"window_font", "fonts-dejavu-core"}, {"icon_theme_directories", "hicolor-icon-theme"},
    {"qt_widgets", "libqt6widgets6"},     {"qt_gui_with_the_x11_platform", "libqt6gui6"},
    {"cpp_runtime", "libstdc\\+\\+6"},
};

class PackageDependency : public Package, public ::testing::WithParamInterface<DependencyCase> {};

TEST_P(PackageDependency, IsInDepends) {
    const std::string depends = field("Depends");
    // The name must fill a whole item of the list: it starts the field or follows ", ", and a
    // version in brackets, a comma or the end comes after it. "libqt6gui6 (>= 6)" matches,
    // "libqt6gui6-extra" doesn't.
    EXPECT_TRUE(std::regex_search(
        depends, std::regex(std::string("(^|, )") + GetParam().package + "( \\(|,|$)")))
        << depends;
}

INSTANTIATE_TEST_SUITE_P(Package, PackageDependency, ::testing::ValuesIn(kDependencies),
                         [](const auto& c) { return std::string(c.param.name); });

// --- lintian ------------------------------------------------------------------

TEST_F(Package, LintianReportsNoErrorAndNoWarning) {
    // "command" is built into the shell, so it has to be run through sh.
    if (run("sh", {"-c", "command -v lintian"}).code != 0)
        GTEST_SKIP() << "lintian is not installed (scripts/test installs it)";
    // --fail-on makes errors and warnings set the exit status, the only thing checked; --no-cfg
    // keeps the user's own configuration out of the verdict.
    const Finished lintian = run(
        "lintian", {"--no-cfg", "--fail-on", "error,warning", "--display-info", "--pedantic", deb});
    EXPECT_EQ(lintian.code, 0) << lintian.out << lintian.err;
    std::cout << lintian.out;  // the informational tags left, for the log
}

// --- the installed program ----------------------------------------------------

class InstalledProgram : public Package, protected WindowUser {
protected:
    InstalledProgram() : WindowUser(generous) {}
};

TEST_F(InstalledProgram, ShowsARateOnAClickAndClosesWithZero) {
    if (!XSession::find_xvfb()) GTEST_SKIP() << "needs Xvfb, which is not installed";
    COATWISE_SKIP_WITHOUT_LOCALE("ru_RU.UTF-8");
    // Declared before program, so that it is destroyed after it and the display outlives its
    // client.
    XSession session;
    x = &session;
    // LC_ALL goes before the other locale variables, so the decimal comma typed below holds
    // whatever the environment of the test run.
    Process program =
        x->start((root / "usr/bin/coatwise").string(), {}, {{"LC_ALL", "ru_RU.UTF-8"}});
    const WindowInfo window = mainWindow(program);
    typeInto(window, at::cadmiumDensity, "10,0");
    click(window, at::cadmiumDensity);
    EXPECT_EQ(textOf(window, at::cadmiumResult), "182");
    x->request_close(window.id);
    EXPECT_EQ(exitCode(program), 0);
    // Anything on standard error fails the test, even if the window worked and the exit code was
    // 0.
    EXPECT_EQ(program.err(), "");
}

}  // namespace
}  // namespace coatwise::test
