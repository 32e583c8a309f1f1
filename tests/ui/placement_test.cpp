// Where the window opens. The same test runs under several screen set-ups
// (tests/ui/CMakeLists.txt): one screen larger than the window, one smaller,
// two monitors whose primary is not the one holding the layout's stored
// position, each at scale 1 and 2.
#include <QGuiApplication>
#include <QScreen>

#include "window_test_support.h"

namespace coatwise::test {
namespace {

using WindowPlacement = WindowTest;

TEST_F(WindowPlacement, OpensOnThePrimaryScreenWithItsTitleBarReachable) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect frame = window->frameGeometry();
    const QRect free = primary->availableGeometry();
    EXPECT_EQ(window->size(), QSize(651, 495)) << "only the position may change";
    EXPECT_EQ(window->screen(), primary);
    EXPECT_TRUE(free.contains(frame.topLeft()))
        << "frame at (" << frame.x() << ", " << frame.y() << "), free area " << free.width()
        << " x " << free.height() << " at (" << free.x() << ", " << free.y() << ")";

    const QPoint centred = primary->geometry().center() - frame.center() + frame.topLeft();
    if (frame.width() <= free.width() && frame.height() <= free.height()) {
        EXPECT_LE((frame.topLeft() - centred).manhattanLength(), 1) << "centred";
    } else {
        EXPECT_EQ(frame.left(), std::max(centred.x(), free.left()));
        EXPECT_EQ(frame.top(), std::max(centred.y(), free.top()));
    }
}

}  // namespace
}  // namespace coatwise::test
