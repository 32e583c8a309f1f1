#pragma once

// Windows tells every top-level window of a change of the user's settings
// (the regional ones among them) by WM_SETTINGCHANGE, which Qt's platform
// plugin does not pass on as a locale change. The filter makes it one: a
// QEvent::LocaleChange posted to the application, so that the separators are
// read again after the message has been handled, through the same event as
// everywhere else. The message itself is left to Qt.

class QCoreApplication;

namespace toolkit {

// Installs the filter on `application` for its lifetime; nothing off Windows.
void installSettingChangeFilter(QCoreApplication& application);

}  // namespace toolkit
