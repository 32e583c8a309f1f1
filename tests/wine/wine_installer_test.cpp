// The Windows Installer package as an administrator deploys it: its tables
// read with msiinfo and held to the rules Windows Installer enforces and Wine
// does not, then, in a fresh Wine prefix under a private Xvfb, installed
// silently, its program started from Program Files, upgraded from an older
// version, refused over a newer one and over Windows 7, and removed again.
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
#include <set>
#include <sstream>
#include <utility>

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
// Where Windows keeps the environment of every user's programs.
const std::string systemEnvironmentKey =
    "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char* const qtPluginVariables[] = {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH"};
// msiexec's ERROR_INSTALL_FAILURE (1603), of which Linux sees the low 8 bits.
constexpr int installFailure = 1603 & 0xff;
// What the package says on a Windows older than Qt 6 supports.
constexpr const char* windowsTooOld =
    "Coatwise needs Windows 10 version 1809 (build 17763) or later, or Windows 11.";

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

// What Windows Installer enforces and Wine forgives, read from the tables as
// Windows reads them. Rules covered:
//   - a shortcut's target is a file key ("[#file]"): a plain shortcut. A
//     feature there makes it an advertised one, which checks the installation
//     at every start and repairs from the original package;
//   - File.FileName, Directory.DefaultDir and Shortcut.Name are Filename
//     values: an 8.3 name, or "SHORT|long" with a valid 8.3 SHORT, and no
//     character that Windows forbids in either;
//   - the short names of the files and folders in one folder are unique, and
//     so are their long names;
//   - every icon a shortcut or "Apps & features" names is in the Icon table,
//     as an .ico;
//   - a launch condition refuses Windows before 10 1809 from the registry's
//     build number (Windows Installer's VersionNT and WindowsBuild stop at
//     Windows 8.1's 603 and 9600), is searched for before it is evaluated, and
//     never blocks the repair or removal of an installed copy;
//   - the ProductCode is one per version and the PackageCode one per package
//     content, distinct from each other; every GUID is in capitals.
namespace rules {

// An 8.3 name: one to eight characters, optionally a dot and one to three,
// none that Windows forbids in a short name.
bool isShortName(const std::string& name) {
    static const std::regex shortName(
        R"(^[^\\?|><:/*"+,;=\[\]. ]{1,8}(\.[^\\?|><:/*"+,;=\[\]. ]{1,3})?$)");
    return std::regex_match(name, shortName);
}

// A long name: no character that Windows forbids in a file name, not empty,
// not ending in a space or a dot.
bool isLongName(const std::string& name) {
    static const std::regex longName(R"(^[^\\?|><:/*"\x00-\x1f]*[^\\?|><:/*"\x00-\x1f. ]$)");
    return std::regex_match(name, longName);
}

// Why `value` is no Filename value, or "" when it is one.
std::string filenameFault(const std::string& value) {
    const auto bar = value.find('|');
    if (bar == std::string::npos) {
        return isShortName(value) ? "" : "\"" + value + "\" is no 8.3 name and has no short form";
    }
    const std::string shortPart = value.substr(0, bar), longPart = value.substr(bar + 1);
    if (!isShortName(shortPart)) return "\"" + shortPart + "\" in \"" + value + "\" is no 8.3 name";
    if (!isLongName(longPart)) return "\"" + longPart + "\" in \"" + value + "\" is no file name";
    return "";
}

std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool isUpperCaseGuid(const std::string& text) {
    static const std::regex guid(
        R"(^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$)");
    return std::regex_match(text, guid);
}

// The package code: the summary information's revision number.
std::string packageCode(const fs::path& msi) {
    const std::regex revision(R"(Revision number \(UUID\): (\S+))");
    std::smatch m;
    const std::string info = output("msiinfo", {"suminfo", msi.string()});
    return std::regex_search(info, m, revision) ? std::string(m[1]) : "(none)";
}

// The Directory row that stands for the same folder on disk: a DefaultDir of
// "." is its parent's folder.
std::string folderOf(const std::map<std::string, Row>& directories, std::string id) {
    for (int depth = 0; depth < 32 && directories.count(id); ++depth) {
        if (directories.at(id).at("DefaultDir") != ".") return id;
        id = directories.at(id).at("Directory_Parent");
    }
    return id;
}

}  // namespace rules

TEST(WindowsInstallerRules, ShortcutsTargetAFileNotAFeature) {
    std::set<std::string> files;
    for (const Row& row : msiTable(msiPath, "File")) files.insert(row.at("File"));
    const auto shortcuts = msiTable(msiPath, "Shortcut");
    ASSERT_FALSE(shortcuts.empty());
    const std::regex fileKey(R"(^\[#(.+)\]$)");
    for (const Row& row : shortcuts) {
        std::smatch m;
        const std::string& target = row.at("Target");
        EXPECT_TRUE(std::regex_match(target, m, fileKey) && files.count(m[1]))
            << row.at("Shortcut") << " targets \"" << target
            << "\", no file key: an advertised shortcut";
    }
}

TEST(WindowsInstallerRules, NamesAreShortNamesOrShortAndLong) {
    for (const Row& row : msiTable(msiPath, "File")) {
        const std::string fault = rules::filenameFault(row.at("FileName"));
        EXPECT_EQ(fault, "") << "File " << row.at("File");
    }
    for (const Row& row : msiTable(msiPath, "Directory")) {
        // A root's DefaultDir names a property (SourceDir), not a folder.
        if (row.at("Directory_Parent").empty()) continue;
        // "target:source", each a Filename value or ".".
        for (const std::string& part : split(row.at("DefaultDir"), ':')) {
            if (part == ".") continue;
            EXPECT_EQ(rules::filenameFault(part), "") << "Directory " << row.at("Directory");
        }
    }
    for (const Row& row : msiTable(msiPath, "Shortcut"))
        EXPECT_EQ(rules::filenameFault(row.at("Name")), "") << "Shortcut " << row.at("Shortcut");
}

TEST(WindowsInstallerRules, NamesAreUniqueInEachFolder) {
    std::map<std::string, Row> directories;
    for (const Row& row : msiTable(msiPath, "Directory")) directories[row.at("Directory")] = row;
    std::map<std::string, std::string> componentDirectory;
    for (const Row& row : msiTable(msiPath, "Component"))
        componentDirectory[row.at("Component")] = row.at("Directory_");
    // By folder: each name's short and long form, in capitals, and what holds it.
    std::map<std::string, std::map<std::string, std::string>> seen;
    std::size_t names = 0;
    auto add = [&](const std::string& folder, const std::string& value, const std::string& what) {
        const auto bar = value.find('|');
        std::set<std::string> forms{rules::upper(value.substr(0, bar))};
        if (bar != std::string::npos) forms.insert(rules::upper(value.substr(bar + 1)));
        for (const std::string& form : forms) {
            auto [at, fresh] = seen[folder].emplace(form, what);
            EXPECT_TRUE(fresh) << "\"" << form << "\" twice in one folder: " << at->second
                               << " and " << what;
        }
        ++names;
    };
    for (const Row& row : msiTable(msiPath, "File")) {
        add(rules::folderOf(directories, componentDirectory[row.at("Component_")]),
            row.at("FileName"), "File " + row.at("File"));
    }
    for (const auto& [id, row] : directories) {
        const std::string name = split(row.at("DefaultDir"), ':').front();
        if (row.at("Directory_Parent").empty() || name == ".") continue;
        add(rules::folderOf(directories, row.at("Directory_Parent")), name, "Directory " + id);
    }
    EXPECT_GT(names, 10u);
}

TEST(WindowsInstallerRules, IconsTheShortcutAndAppsAndFeaturesNameAreIcoFiles) {
    std::set<std::string> named{property(msiPath, "ARPPRODUCTICON")};
    for (const Row& row : msiTable(msiPath, "Shortcut")) named.insert(row.at("Icon_"));
    // An Icon table row is the stream "Icon.<name>" (msiinfo export would
    // write the streams as files into the current folder).
    for (const std::string& icon : named) {
        ASSERT_GT(icon.size(), 4u) << "no icon named";
        EXPECT_EQ(icon.substr(icon.size() - 4), ".ico");
        const std::string data = output("msiinfo", {"extract", msiPath.string(), "Icon." + icon});
        EXPECT_EQ(data.substr(0, 4), std::string("\0\0\1\0", 4)) << icon << " is no .ico";
    }
}

TEST(WindowsInstallerRules, WindowsOlderThanTen1809IsRefusedButAnInstalledCopyCanBeMaintained) {
    std::string condition = "(none)";
    for (const Row& row : msiTable(msiPath, "LaunchCondition")) {
        // VersionNT and WindowsBuild are 603 and 9600 on every Windows 10 and
        // 11, for msiexec declares no later Windows: no use for this check.
        EXPECT_EQ(row.at("Condition").find("VersionNT"), std::string::npos) << row.at("Condition");
        EXPECT_EQ(row.at("Condition").find("WindowsBuild"), std::string::npos)
            << row.at("Condition");
        if (row.at("Description") == windowsTooOld) condition = row.at("Condition");
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_match(condition, m, std::regex(R"(^Installed OR (\w+) >= 17763$)")))
        << condition;
    const std::string build = m[1];

    // The property is the registry's build number, read from the 64-bit view.
    std::string signature;
    for (const Row& row : msiTable(msiPath, "AppSearch"))
        if (row.at("Property") == build) signature = row.at("Signature_");
    ASSERT_FALSE(signature.empty()) << build << " is searched for nowhere";
    bool found = false;
    for (const Row& row : msiTable(msiPath, "RegLocator")) {
        if (row.at("Signature_") != signature) continue;
        found = true;
        EXPECT_EQ(row.at("Root"), "2");  // HKEY_LOCAL_MACHINE
        EXPECT_EQ(row.at("Key"), "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
        EXPECT_EQ(row.at("Name"), "CurrentBuildNumber");
        EXPECT_EQ(row.at("Type"), "18");  // the raw value, 64-bit registry
    }
    EXPECT_TRUE(found) << "no registry search " << signature;

    // Searched before the conditions are evaluated, silent or not.
    for (const char* sequence : {"InstallExecuteSequence", "InstallUISequence"}) {
        std::map<std::string, int> at;
        for (const Row& row : msiTable(msiPath, sequence))
            at[row.at("Action")] = std::stoi(row.at("Sequence"));
        ASSERT_TRUE(at.count("AppSearch") && at.count("LaunchConditions")) << sequence;
        EXPECT_LT(at["AppSearch"], at["LaunchConditions"]) << sequence;
    }
}

TEST(WindowsInstallerRules, ProductCodeIsOnePerVersionAndPackageCodeOnePerPackage) {
    const std::string product = property(msiPath, "ProductCode");
    const std::string olderProduct = property(olderMsiPath, "ProductCode");
    const std::string package = rules::packageCode(msiPath);
    const std::string olderPackage = rules::packageCode(olderMsiPath);
    for (const std::string& code :
         {product, olderProduct, package, olderPackage, property(msiPath, "UpgradeCode")})
        EXPECT_TRUE(rules::isUpperCaseGuid(code)) << code;
    EXPECT_NE(product, olderProduct);
    EXPECT_NE(package, olderPackage);
    EXPECT_NE(package, product);
    EXPECT_NE(olderPackage, olderProduct);
    std::set<std::string> components;
    for (const Row& row : msiTable(msiPath, "Component")) {
        EXPECT_TRUE(rules::isUpperCaseGuid(row.at("ComponentId"))) << row.at("Component");
        EXPECT_TRUE(components.insert(row.at("ComponentId")).second) << row.at("Component");
    }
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

    // Nothing of ours installed, on Windows 10 with no Qt plugin folder set,
    // whatever the test before left.
    void SetUp() override {
        prefix->setWindowsVersion("win10");
        if (std::exchange(pluginFoldersSet, false)) {
            for (const char* variable : qtPluginVariables) {
                prefix->run("wine", {"reg", "delete", systemEnvironmentKey, "/v", variable, "/f"},
                            locale, generous);
            }
        }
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

    void expectNothingOfOursInstalled() {
        EXPECT_FALSE(fs::exists(prefix->hostPath(installDir)));
        EXPECT_TRUE(uninstallEntries().empty());
        EXPECT_TRUE(
            keysNamed("HKLM\\Software\\Classes\\Installer\\Products", "ProductName").empty());
    }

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

    double lastSeconds = 0;                       // how long the last msiexec took
    inline static bool pluginFoldersSet = false;  // Qt's plugin variables are in the registry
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

// Windows 7 (Wine's own default) is refused: silently with msiexec's
// failure, and started by hand with the package's message in a box. Nothing
// is left. Windows titles the box with the product's name and, when silent,
// writes the message to the log; Wine titles it "Install Failed", writes it
// nowhere, and its box copies no text, so the text is read from Wine's trace
// of the box. Windows 10 installs the package.
TEST_F(InstalledPackage, WindowsSevenIsRefusedWithTheMessageAndWindowsTenInstalls) {
    prefix->setWindowsVersion("win7");
    EXPECT_EQ(msiexec("/i", "coatwise.msi"), installFailure);
    expectNothingOfOursInstalled();

    Process installer =
        prefix->start("msiexec", {"/i", "C:\\packages\\coatwise.msi"}, locale, "-all,+msgbox");
    const auto box = x->wait_for_window("Install Failed", generous);
    ASSERT_TRUE(box) << "no message: " << installer.err();
    x->focus(box->id);
    x->key(keysym::Return);
    EXPECT_EQ(exitCode(installer), installFailure);
    EXPECT_NE(installer.err().find(std::string("msgbox:MSGBOX_OnInit L\"") + windowsTooOld + "\""),
              std::string::npos)
        << installer.err();
    expectNothingOfOursInstalled();

    prefix->setWindowsVersion("win10");
    ASSERT_EQ(msiexec("/i", "coatwise.msi"), 0);
    EXPECT_TRUE(fs::exists(prefix->hostPath(installDir + "\\coatwise.exe")));
}

// Other programs' installers set Qt's plugin folders system-wide. Here both
// name a folder whose platform plugin cannot load (ours, with the name of a
// DLL it imports changed): a program that took its plugins from there would
// show no window, only "no Qt platform plugin could be initialized".
TEST_F(InstalledPackage, ProgramLoadsOnlyItsOwnPluginsWhateverTheEnvironmentSays) {
    ASSERT_EQ(msiexec("/i", "coatwise.msi"), 0);
    const fs::path foreign = prefix->hostPath("C:\\foreign\\platforms");
    fs::create_directories(foreign);
    std::string plugin;
    {
        std::ifstream in(prefix->hostPath(installDir + "\\platforms\\qwindows.dll"),
                         std::ios::binary);
        plugin.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t changed = 0;
    for (auto at = plugin.find("Qt6Gui.dll"); at != std::string::npos;
         at = plugin.find("Qt6Gui.dll", at), ++changed)
        plugin.replace(at, 10, "Qt6Gux.dll");
    ASSERT_GT(changed, 0u) << "qwindows.dll imports no Qt6Gui.dll";
    std::ofstream(foreign / "qwindows.dll", std::ios::binary) << plugin;

    const std::pair<const char*, const char*> settings[] = {
        {"QT_PLUGIN_PATH", "C:\\foreign"},
        {"QT_QPA_PLATFORM_PLUGIN_PATH", "C:\\foreign\\platforms"}};
    pluginFoldersSet = true;
    for (const auto& [variable, folder] : settings) {
        ASSERT_EQ(
            prefix
                ->run("wine",
                      {"reg", "add", systemEnvironmentKey, "/v", variable, "/d", folder, "/f"},
                      locale, generous)
                .code,
            0);
    }
    prefix->stopAll();
    // Windows programs started from now on have them.
    const auto echoed =
        prefix->run("wine", {"cmd", "/c", "echo %QT_PLUGIN_PATH%;%QT_QPA_PLATFORM_PLUGIN_PATH%"},
                    locale, generous);
    ASSERT_NE(echoed.out.find("C:\\foreign;C:\\foreign\\platforms"), std::string::npos)
        << echoed.out;

    expectTheInstalledProgramRuns();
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
