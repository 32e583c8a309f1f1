/*
 * Builds a Wine prefix on disk and runs commands in it. Both ways of launching, the waiting run
 * and the non-waiting start, take their variables from environment, which ties a process to this
 * prefix, the session's display and a locale. Construction, stopping and the change of Windows
 * version all go through run, so a timeout in any of them is also recorded as a test failure.
 */
#include "wine_prefix.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace coatwise::test {

namespace fs = std::filesystem;

WinePrefix::WinePrefix(XSession& session, fs::path folder)
    : session_(session), folder_(std::move(folder)) {
    fs::remove_all(folder_);
    // Only the parent is made here; wineboot creates the prefix folder itself.
    fs::create_directories(folder_.parent_path());
    if (run("wine", {"wineboot", "--init"}, "en_US.UTF-8", 300s).code != 0)
        throw std::runtime_error("wineboot could not make the prefix " + folder_.string());
    // Waits until the prefix's wineserver has ended, so that setup is over before the drive link
    // goes.
    run("wineserver", {"-w"}, "en_US.UTF-8", 120s);
    // Only C: stays: a program finds nothing outside the prefix.
    fs::remove(folder_ / "dosdevices" / "z:");
}

WinePrefix::~WinePrefix() { stopAll(); }

Environment WinePrefix::environment(const std::string& locale, const std::string& debug) const {
    Environment env;
    // The session's own QT_QPA_PLATFORM is left out, so the list holds just the "windows" value
    // added below.
    for (auto& [name, value] : session_.child_environment())
        if (name != "QT_QPA_PLATFORM") env.emplace_back(name, value);
    env.insert(env.end(), {{"WINEPREFIX", folder_.string()},
                           {"WINEDEBUG", debug},
                           // No offer to install Mono or Gecko, and no menu
                           // entries of the prefix's shortcuts on this machine.
                           {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"},
                           {"LC_ALL", locale},
                           {"LANG", locale},
                           {"QT_QPA_PLATFORM", "windows"}});
    return env;
}

WinePrefix::Result WinePrefix::run(const std::string& command, const std::vector<std::string>& args,
                                   const std::string& locale, Milliseconds timeout) const {
    Process p =
        Process::start(command, args, {environment(locale), Output::capture, Output::capture});
    const auto status = p.wait(timeout);
    if (!status) {
        // What was captured until the kill is still returned, with code -1, which callers
        // comparing with 0 treat as failure.
        p.kill();
        ADD_FAILURE() << command << (args.empty() ? "" : " " + args.front()) << " did not end";
        return {-1, p.out(), p.err()};
    }
    return {status->result(), p.out(), p.err()};
}

Process WinePrefix::start(const std::string& exe, const std::vector<std::string>& args,
                          const std::string& locale, const std::string& debug) const {
    std::vector<std::string> command{exe};
    command.insert(command.end(), args.begin(), args.end());
    return Process::start("wine", command,
                          {environment(locale, debug), Output::capture, Output::capture});
}

void WinePrefix::stopAll() const { run("wineserver", {"-k"}, "C", 60s); }

void WinePrefix::setWindowsVersion(const std::string& version) {
    if (version == windowsVersion_) return;
    if (run("wine", {"winecfg", "/v", version}, "en_US.UTF-8", 120s).code != 0)
        throw std::runtime_error("winecfg could not make the prefix " + version);
    run("wineserver", {"-w"}, "en_US.UTF-8", 120s);
    // Remembered only after winecfg succeeds: a throw above keeps the old value, and a repeated
    // call tries again.
    windowsVersion_ = version;
}

fs::path WinePrefix::hostPath(const std::string& windowsPath) const {
    if (windowsPath.size() < 2 || (windowsPath[0] != 'C' && windowsPath[0] != 'c') ||
        windowsPath[1] != ':') {
        throw std::invalid_argument("not a path on C: " + windowsPath);
    }
    std::string rest = windowsPath.substr(2);
    // "C:\Program Files\Coatwise" becomes "Program Files/Coatwise". The leading slashes must go,
    // since joining an absolute path would replace the prefix folder.
    for (char& c : rest)
        if (c == '\\') c = '/';
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    return folder_ / "drive_c" / rest;
}

}  // namespace coatwise::test
