// A Wine prefix of its own for a test run: made fresh, seeing no file of this
// machine but its own C: drive (no Z:), and every Windows program in it run
// on the test's Xvfb with the number format of a chosen Unix locale.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "x_session.h"

namespace coatwise::test {

class WinePrefix {
public:
    struct Result {
        int code = -1;  // as Linux sees it: a Windows exit code's low 8 bits
        std::string out, err;
    };

    // Makes the prefix afresh in `folder` (wineboot), for programs shown on
    // `session`, as the Windows Wine plays by default (7 for Wine 8).
    WinePrefix(XSession& session, std::filesystem::path folder);
    ~WinePrefix();  // stops the prefix's wineserver
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // Runs `command` (wine, wineserver, or a Linux tool) in the prefix and
    // waits for it; code -1 and a test failure when it does not end in time.
    Result run(const std::string& command, const std::vector<std::string>& args,
               const std::string& locale, Milliseconds timeout) const;
    // Starts the Windows program `exe` (as Windows names it) with `args`;
    // Wine's debug channels `debug` (WINEDEBUG) write to its standard error.
    Process start(const std::string& exe, const std::vector<std::string>& args,
                  const std::string& locale, const std::string& debug = "-all") const;
    // Ends every program of the prefix, so that the next starts afresh.
    void stopAll() const;
    // The Windows the prefix plays from now on, as winecfg names it ("win10", "win7"):
    // the version programs are told and the registry's CurrentBuildNumber.
    void setWindowsVersion(const std::string& version);

    // The Linux path of a Windows one on C:, such as "C:\Program Files\Coatwise".
    std::filesystem::path hostPath(const std::string& windowsPath) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    Environment environment(const std::string& locale, const std::string& debug = "-all") const;

    XSession& session_;
    std::filesystem::path folder_;
    std::string windowsVersion_;
};

}  // namespace coatwise::test
