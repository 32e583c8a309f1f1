#include "app/windows_look.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QApplication>
#include <QString>
#endif

namespace coatwise {

void chooseWindowsTextEngine() {
#ifdef Q_OS_WIN
    // The window's fonts are given as GDI describes them (a pixel height, draft
    // quality), and its labels size themselves from what GDI measures:
    // DirectWrite draws the same fonts heavier and wider. Set whatever the
    // environment says, as other programs' installers set Qt's variables
    // system-wide (see loadPluginsFromOwnFolderOnly).
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=gdi");
#endif
}

void chooseWindowsStyle() {
#ifdef Q_OS_WIN
    QApplication::setStyle(QStringLiteral("windowsvista"));
#endif
}

}  // namespace coatwise
