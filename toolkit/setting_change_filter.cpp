/*
 * On Windows, turns each WM_SETTINGCHANGE message into a locale-change event queued for the
 * application; elsewhere installing does nothing.
 */
#include "toolkit/setting_change_filter.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QEvent>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace toolkit {

#ifdef Q_OS_WIN

namespace {

class SettingChangeFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        // The type is compared before the cast, since it tells that `message` points to a MSG.
        if (eventType == "windows_generic_MSG" &&
            static_cast<const MSG*>(message)->message == WM_SETTINGCHANGE) {
            // Allocated with new because the event queue takes ownership and deletes it.
            QCoreApplication::postEvent(QCoreApplication::instance(),
                                        new QEvent(QEvent::LocaleChange));
        }
        return false;
    }
};

}  // namespace

void installSettingChangeFilter(QCoreApplication& application) {
    // Static because Qt keeps only the pointer; a local would dangle after the return.
    static SettingChangeFilter settingChanges;
    application.installNativeEventFilter(&settingChanges);
}

#else

void installSettingChangeFilter(QCoreApplication&) {}

#endif

}  // namespace toolkit
