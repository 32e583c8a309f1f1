// The Windows Installer package as an administrator deploys it: its tables
// read with msiinfo, then, in a fresh Wine prefix under a private Xvfb,
// installed silently, its program started from Program Files, upgraded from
// an older version, refused over a newer one and removed again.
//
//   wine_installer_test <msi> <older msi> <zip> <output directory>
//
// The older package is the same files under a lower version. Every test
// under Wine starts with nothing of ours installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "window_user.h"
#include "wine_prefix.h"

namespace coatwise::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto generous = 120s;
constexpr const char* version = COATWISE_VERSION;
// Fixed for every version: how Windows Installer knows any package of ours.
constexpr const char* upgradeCode = "{446E718A-30E2-499C-8CF8-622F924BFB8E}";
const std::string installDir = "C:\\Program Files\\Coatwise";
const std::string uninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// msiexec's ERROR_INSTALL_FAILURE (1603), of which Linux sees the low 8 bits.
constexpr int installFailure = 1603 & 0xff;

fs::path msiPath, olderMsiPath, zipPath, outputDir;

using Row = std::map<std::string, std::string>;
using Files = std::map<std::string, std::uintmax_t>;  // path below the folder, size

std::string output(const std::string& command, const std::vector<std::string>& args) {
    Process p = Process::start(command, args, {});
    const auto status = p.wait(60s);
    if (!status || status->result() != 0) {
        ADD_FAILURE() << command << " failed: " << p.err();
        return {};
    }
    return p.out();
}

// The parts of `text` between `by`s; lines lose the CR of a CR LF too.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by)) {
        if (by == '\n' && !part.empty() && part.back() == '\r') part.pop_back();
        parts.push_back(part);
    }
    return parts;
}

// A table of the package as msiinfo exports it: the column names, their
// types, the table's name and key, then one tab-separated line per row.
std::vector<Row> msiTable(const fs::path& msi, const std::string& table) {
    const auto lines = split(output("msiinfo", {"export", msi.string(), table}), '\n');
    std::vector<Row> rows;
    if (lines.size() < 3) return rows;
    const auto columns = split(lines[0], '\t');
    for (std::size_t i = 3; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        auto values = split(lines[i], '\t');
        Row row;
        for (std::size_t c = 0; c < columns.size(); ++c)
            row[columns[c]] = c < values.size() ? values[c] : "";
        rows.push_back(row);
    }
    return rows;
}

std::string property(const fs::path& msi, const std::string& name) {
    for (const Row& row : msiTable(msi, "Property"))
        if (row.at("Property") == name) return row.at("Value");
    return "(none)";
}

// A name of the Directory or File table: "target" or "target:source", each
// "short|long" or just one name.
std::string longName(std::string name) {
    name = name.substr(0, name.find(':'));
    const auto bar = name.find('|');
    return bar == std::string::npos ? name : name.substr(bar + 1);
}

// Every file the package installs, by its path below the install folder.
Files packageFiles(const fs::path& msi) {
    std::map<std::string, Row> directories;
    for (const Row& row : msiTable(msi, "Directory")) directories[row.at("Directory")] = row;
    std::map<std::string, std::string> componentDirectory;
    for (const Row& row : msiTable(msi, "Component"))
        componentDirectory[row.at("Component")] = row.at("Directory_");
    auto below = [&](std::string id) {
        std::string path;
        for (int depth = 0; id != "INSTALLDIR"; ++depth) {
            if (!directories.count(id) || depth > 32) return std::string("(outside)/") + path;
            const std::string name = longName(directories[id].at("DefaultDir"));
            if (name != ".") path = name + "/" + path;
            id = directories[id].at("Directory_Parent");
        }
        return path;
    };
    Files files;
    for (const Row& row : msiTable(msi, "File")) {
        files[below(componentDirectory[row.at("Component_")]) + longName(row.at("FileName"))] =
            std::stoull(row.at("FileSize"));
    }
    return files;
}

// Every file of the zip, by its path below the zip's one folder.
Files zipFiles() {
    Files files;
    const std::regex entry(R"(^\s*(\d+)\s+\S+\s+\S+\s+[^/]+/(.+[^/])$)");
    for (const std::string& line : split(output("unzip", {"-l", zipPath.string()}), '\n')) {
        std::smatch m;
        if (std::regex_match(line, m, entry)) files[m[2]] = std::stoull(m[1]);
    }
    return files;
}

// The target, working folder and icon of a shell link (.lnk) file: its
// LinkInfo's local base path and its string data.
struct Shortcut {
    std::string target, workingFolder, icon;
};

Shortcut readShortcut(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto u16 = [&](std::size_t at) {
        return std::size_t(std::uint8_t(bytes.at(at))) | std::size_t(std::uint8_t(bytes.at(at + 1)))
                                                             << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    enum : std::size_t {
        idList = 0x1,
        linkInfo = 0x2,
        name = 0x4,
        relativePath = 0x8,
        workingDir = 0x10,
        arguments = 0x20,
        iconLocation = 0x40,
        unicode = 0x80
    };
    const std::size_t flags = u32(0x14);
    std::size_t at = 0x4c;
    if (flags & idList) at += 2 + u16(at);
    Shortcut shortcut;
    if (flags & linkInfo) {
        const std::size_t base = at + u32(at + 16);
        shortcut.target = bytes.substr(base, bytes.find('\0', base) - base);
        at += u32(at);
    }
    // The strings, in this order, each a count of characters and the characters.
    auto next = [&] {
        const std::size_t count = u16(at);
        at += 2;
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            // Paths here are ASCII; anything else would not compare equal anyway.
            text += (flags & unicode) ? char(u16(at + 2 * i)) : bytes.at(at + i);
        }
        at += (flags & unicode) ? 2 * count : count;
        // Wine counts the terminating NUL, Windows does not.
        while (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    };
    for (std::size_t field : {name, relativePath, workingDir, arguments, iconLocation}) {
        if (!(flags & field)) continue;
        const std::string text = next();
        if (field == workingDir) shortcut.workingFolder = text;
        if (field == iconLocation) shortcut.icon = text;
    }
    return shortcut;
}

std::string withoutTrailingBackslash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(PackageTables, NameTheProductItsVersionPublisherAndUpgradeCode) {
    EXPECT_EQ(msiPath.filename().string(),
              std::string("coatwise-") + version + "-windows-x86_64.msi");
    EXPECT_EQ(property(msiPath, "ProductName"), "Coatwise");
    EXPECT_EQ(property(msiPath, "ProductVersion"), version);
    EXPECT_EQ(property(msiPath, "Manufacturer"), "Coatwise");
    EXPECT_EQ(property(msiPath, "UpgradeCode"), upgradeCode);
    EXPECT_EQ(property(msiPath, "ALLUSERS"), "1") << "not installed per machine";
    EXPECT_NE(output("msiinfo", {"suminfo", msiPath.string()}).find("Template: x64;"),
              std::string::npos)
        << "not a 64-bit package";
}

TEST(PackageTables, HoldEveryFileOfTheZipAndNoOther) {
    const Files zip = zipFiles();
    ASSERT_FALSE(zip.empty());
    EXPECT_EQ(packageFiles(msiPath), zip);
}

TEST(PackageTables, AnotherVersionIsAnotherProductOfTheSameUpgradeCode) {
    EXPECT_EQ(property(olderMsiPath, "UpgradeCode"), upgradeCode);
    EXPECT_NE(property(olderMsiPath, "ProductCode"), property(msiPath, "ProductCode"));
    EXPECT_NE(property(olderMsiPath, "ProductVersion"), version);
}

// A silent install has no one to show the message to; an interactive one shows it.
TEST(PackageTables, RefuseADowngradeWithAMessage) {
    std::string message = "(none)";
    for (const Row& row : msiTable(msiPath, "LaunchCondition"))
        if (row.at("Condition") == "NOT WIX_DOWNGRADE_DETECTED") message = row.at("Description");
    EXPECT_EQ(message,
              "A newer version of Coatwise is already installed. To go back to this one, "
              "uninstall it first.");
}

// One Xvfb and one Wine prefix, holding both packages, for the whole run.
class InstalledPackage : public ::testing::Test, protected WindowUser {
protected:
    static constexpr const char* locale = "ru_RU.UTF-8";

    InstalledPackage() : WindowUser(generous) { x = session; }

    static void SetUpTestSuite() {
        session = new XSession();
        prefix = new WinePrefix(*session, outputDir / "prefix");
        const fs::path packages = prefix->hostPath("C:\\packages");
        fs::create_directories(packages);
        fs::copy_file(msiPath, packages / "coatwise.msi");
        fs::copy_file(olderMsiPath, packages / "coatwise-older.msi");
    }

    static void TearDownTestSuite() {
        delete prefix;
        prefix = nullptr;
        delete session;
        session = nullptr;
    }

    // Nothing of ours installed, whatever the test before left.
    void SetUp() override {
        prefix->stopAll();
        msiexec("/x", "coatwise.msi");
        msiexec("/x", "coatwise-older.msi");
        ASSERT_FALSE(fs::exists(prefix->hostPath(installDir)));
        ASSERT_TRUE(uninstallEntries().empty());
    }

    // msiexec `action` (/i or /x) of C:\packages\`package`, silent, its log
    // kept in the output directory. The exit code as Linux sees it.
    int msiexec(const std::string& action, const std::string& package) {
        const std::string log =
            "C:\\packages\\" + package + (action == "/i" ? ".install" : ".remove") + ".log";
        const auto started = Clock::now();
        const auto result =
            prefix->run("wine", {"msiexec", action, "C:\\packages\\" + package, "/qn", "/l*v", log},
                        locale, generous);
        lastSeconds = seconds(Clock::now() - started);
        std::error_code ignored;
        fs::copy_file(prefix->hostPath(log), outputDir / fs::path(prefix->hostPath(log)).filename(),
                      fs::copy_options::overwrite_existing, ignored);
        return result.code;
    }

    // The values of every key under Uninstall named Coatwise.
    std::vector<Row> uninstallEntries() { return keysNamed(uninstallKey, "DisplayName"); }

    // The values of every key below `root` whose value `nameValue` is "Coatwise".
    std::vector<Row> keysNamed(const std::string& root, const std::string& nameValue) {
        const auto result = prefix->run("wine", {"reg", "query", root, "/s"}, locale, generous);
        std::vector<Row> keys;
        Row values;
        const std::regex value(R"(^    (\S+)    REG_\w+    ?(.*?)\r?$)");
        auto flush = [&] {
            if (values.count(nameValue) && values[nameValue] == "Coatwise") keys.push_back(values);
            values.clear();
        };
        for (const std::string& line : split(result.out, '\n')) {
            std::smatch m;
            if (std::regex_match(line, m, value))
                values[m[1]] = m[2];
            else if (line.rfind("HKEY_", 0) == 0)
                flush();
        }
        flush();
        return keys;
    }

    // Where the installer put the Start menu's programs, as its log says:
    // for a package installed per machine Windows takes the all-users menu,
    // Wine 8.0 the installing user's.
    fs::path programMenu(const std::string& installLog) {
        std::ifstream in(outputDir / installLog);
        std::string line;
        const std::regex folder(R"(Property\(S\): ProgramMenuFolder = (.*?)\r?$)");
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_search(line, m, folder)) return prefix->hostPath(m[1]);
        }
        ADD_FAILURE() << "no ProgramMenuFolder in " << installLog;
        return {};
    }

    // The installed program, started from Program Files, opens, computes and
    // ends with 0.
    void expectTheInstalledProgramRuns() {
        Process program = prefix->start(installDir + "\\coatwise.exe", {}, locale);
        const WindowInfo window = mainWindow(program);
        typeInto(window, at::zincDensity, "5");
        click(window, at::zincDensity);
        EXPECT_EQ(textOf(window, at::zincResult), "60");
        x->request_close(window.id);
        EXPECT_EQ(exitCode(program), 0);
    }

    double lastSeconds = 0;  // how long the last msiexec took
    inline static XSession* session = nullptr;
    inline static WinePrefix* prefix = nullptr;
};

TEST_F(InstalledPackage, SilentInstallPutsTheZipsFilesIntoProgramFilesAndTheProgramRuns) {
    ASSERT_EQ(msiexec("/i", "coatwise.msi"), 0);
    std::printf("[ msi      ] installed in %.1f s\n", lastSeconds);
    const fs::path folder = prefix->hostPath(installDir);
    for (const auto& [path, size] : zipFiles()) {
        ASSERT_TRUE(fs::is_regular_file(folder / path)) << path;
        EXPECT_EQ(fs::file_size(folder / path), size) << path;
    }
    expectTheInstalledProgramRuns();
}

TEST_F(InstalledPackage, ShortcutAndUninstallEntryNameTheProgram) {
    ASSERT_EQ(msiexec("/i", "coatwise.msi"), 0);
    const fs::path link = programMenu("coatwise.msi.install.log") / "Coatwise.lnk";
    ASSERT_TRUE(fs::is_regular_file(link)) << link;
    const Shortcut shortcut = readShortcut(link);
    EXPECT_EQ(shortcut.target, installDir + "\\coatwise.exe");
    EXPECT_EQ(withoutTrailingBackslash(shortcut.workingFolder), installDir);
    EXPECT_TRUE(fs::is_regular_file(prefix->hostPath(shortcut.icon))) << shortcut.icon;

    const auto entries = uninstallEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].at("DisplayVersion"), version);
    EXPECT_EQ(entries[0].at("Publisher"), "Coatwise");
    // "Apps & features" shows the icon the product registered.
    const auto products = keysNamed("HKLM\\Software\\Classes\\Installer\\Products", "ProductName");
    ASSERT_EQ(products.size(), 1u);
    std::ifstream icon(
        prefix->hostPath(products[0].count("ProductIcon") ? products[0].at("ProductIcon") : "C:\\"),
        std::ios::binary);
    char header[4] = {1, 1, 1, 1};
    icon.read(header, 4);
    EXPECT_EQ(std::string(header, 4), std::string("\0\0\1\0", 4))
        << "no .ico as the product's icon";
}

TEST_F(InstalledPackage, NewerVersionReplacesTheOlderInPlace) {
    ASSERT_EQ(msiexec("/i", "coatwise-older.msi"), 0);
    ASSERT_EQ(uninstallEntries().size(), 1u);
    EXPECT_NE(uninstallEntries()[0].at("DisplayVersion"), version);
    ASSERT_EQ(msiexec("/i", "coatwise.msi"), 0);
    std::printf("[ msi      ] upgraded in %.1f s\n", lastSeconds);
    const auto entries = uninstallEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].at("DisplayVersion"), version);
    expectTheInstalledProgramRuns();
}

TEST_F(InstalledPackage, OlderVersionIsRefusedOverANewerOne) {
    ASSERT_EQ(msiexec("/i", "coatwise.msi"), 0);
    EXPECT_EQ(msiexec("/i", "coatwise-older.msi"), installFailure);
    const auto entries = uninstallEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].at("DisplayVersion"), version);
}

TEST_F(InstalledPackage, SilentUninstallLeavesNothingOfOurs) {
    ASSERT_EQ(msiexec("/i", "coatwise.msi"), 0);
    const fs::path link = programMenu("coatwise.msi.install.log") / "Coatwise.lnk";
    ASSERT_TRUE(fs::exists(link));
    const std::string productCode = property(msiPath, "ProductCode");
    ASSERT_TRUE(fs::exists(prefix->hostPath("C:\\windows\\Installer\\" + productCode)));

    ASSERT_EQ(msiexec("/x", "coatwise.msi"), 0);
    std::printf("[ msi      ] uninstalled in %.1f s\n", lastSeconds);
    EXPECT_FALSE(fs::exists(prefix->hostPath(installDir)));
    EXPECT_FALSE(fs::exists(link));
    EXPECT_FALSE(fs::exists(prefix->hostPath("C:\\windows\\Installer\\" + productCode)));
    EXPECT_TRUE(uninstallEntries().empty());
    EXPECT_TRUE(keysNamed("HKLM\\Software\\Classes\\Installer\\Products", "ProductName").empty());
}

}  // namespace
}  // namespace coatwise::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s <coatwise-...-windows-x86_64.msi> <older .msi> <.zip> <output "
                     "directory>\n",
                     argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    coatwise::test::msiPath = fs::absolute(argv[1]);
    coatwise::test::olderMsiPath = fs::absolute(argv[2]);
    coatwise::test::zipPath = fs::absolute(argv[3]);
    coatwise::test::outputDir = fs::absolute(argv[4]);
    if (!coatwise::test::XSession::find_xvfb()) {
        std::fprintf(stderr, "Xvfb is not installed\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
