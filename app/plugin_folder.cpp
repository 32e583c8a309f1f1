#include "app/plugin_folder.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <vector>
#endif

namespace coatwise {

void loadPluginsFromOwnFolderOnly() {
#ifdef Q_OS_WIN
    // Other programs' installers set these system-wide. Qt searches their
    // folders before ours and takes the first platform plugin it finds there,
    // so another Qt's qwindows.dll either stops us or runs its code in us.
    qunsetenv("QT_PLUGIN_PATH");
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    // Qt would also search the plugins folder of its own build, which it
    // finds relative to Qt6Core.dll: "plugins" beside our folder, wherever
    // the zip was unpacked. Set before the application object exists, the
    // list keeps only our folder (Qt adds it again, itself).
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return;
        if (length < path.size()) {
            const QString program = QString::fromWCharArray(path.data(), int(length));
            QCoreApplication::setLibraryPaths({QFileInfo(program).absolutePath()});
            return;
        }
        path.resize(path.size() * 2);
    }
#endif
}

}  // namespace coatwise
