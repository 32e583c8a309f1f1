#pragma once
// One shown main window per test, built from the program's own layout, with
// the comma locale's number format unless a test says otherwise.

#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "gui_support.h"
#include "ui/main_window.h"

namespace coatwise::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The window's component called `name`.
    template <class W = QWidget>
    W* find(const QString& name) const {
        return toolkit::test::component<W>(*window, name);
    }
    // A component's geometry in the window's client area.
    QRect windowRect(const QWidget* widget) const;

    TForm1* window = nullptr;
    toolkit::test::Mouse mouse;
};

// Switches the number format as a change of the user's regional settings does.
void switchLocale(const char* locale);

}  // namespace coatwise::test
