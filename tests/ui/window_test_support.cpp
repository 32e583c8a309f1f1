/*
 * Gives each test its own active main window and deletes it afterwards; switchLocale changes the
 * locale while that window is open.
 */
#include "window_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QtTest/QTest>
#include <cstdlib>

#include "app/window_fonts.h"
#include "rates/number_text.h"
#include "test_locale.h"
#include "toolkit/application.h"

namespace coatwise::test {

void WindowTest::SetUp() {
    // As the program starts: the separators are read before the window exists.
    COATWISE_SKIP_WITHOUT_LOCALE("ru_RU.UTF-8");
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    readNumberFormat();
    setUpWindowFonts();
    window = toolkit::Application::instance()->createForm<TForm1>();
    window->show();
    window->activateWindow();
    // A failure here skips the test body, but TearDown still runs and deletes the window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    mouse.wait(10'000);
}

void WindowTest::TearDown() {
    if (!window) return;  // skipped before it was made
    for (auto* combo : window->findChildren<QComboBox*>()) combo->hidePopup();
    mouse.move(window, {2, 2});
    delete window;
}

QRect WindowTest::windowRect(const QWidget* widget) const {
    // A child at (5, 5) in a group at (10, 20) gives (15, 25).
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

void switchLocale(const char* locale) {
    setenv("LC_ALL", locale, 1);
    QEvent change(QEvent::LocaleChange);
    // Delivered before sendEvent returns, so LC_ALL must already be set.
    QCoreApplication::sendEvent(toolkit::Application::instance(), &change);
}

}  // namespace coatwise::test
