// The pictures at the top of the README: the window as it opens, and the
// error report over it. scripts/screenshots runs this into docs/; as a test it
// writes into the build tree, so that a change that breaks it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "window_user.h"

namespace coatwise::test {
namespace {

constexpr auto generous = 30s;

std::string outputDir() {
    const char* dir = std::getenv("COATWISE_SCREENSHOT_DIR");
    return dir && *dir ? dir : SCREENSHOT_DIR;
}

Image crop(const Image& image, const Geometry& g) {
    Image part;
    part.width = g.width;
    part.height = g.height;
    for (int y = g.y; y < g.y + g.height; ++y)
        for (int x = g.x; x < g.x + g.width; ++x) part.pixels.push_back(image.at(x, y));
    return part;
}

class ReadmeScreenshots : public ::testing::Test, protected WindowUser {
protected:
    ReadmeScreenshots() : WindowUser(generous) {}

    void SetUp() override {
        if (!XSession::find_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
        session = std::make_unique<XSession>();
        x = session.get();
    }

    std::unique_ptr<XSession> session;
};

TEST_F(ReadmeScreenshots, WindowAndErrorReport) {
    Process program = x->start(COATWISE_PROGRAM, {}, {{"LC_ALL", "ru_RU.UTF-8"}});
    const WindowInfo window = mainWindow(program);
    const auto painted = [](const Image& i) { return i.distinct_colours() > 20; };
    const auto opened = x->wait_for_image(window.id, painted, generous);
    ASSERT_TRUE(opened) << "the window never painted";
    opened->write_png(outputDir() + "/window.png");

    typeInto(window, at::zincDensity, "abc");
    click(window, at::zincEfficiency);
    const Report report = errorReport();
    ASSERT_NE(report.text, "(no dialog)");
    // The report over the window, as a person sees it: the part of the screen
    // both cover. The dialog paints after it maps.
    const Geometry& w = window.geometry;
    const Geometry& d = report.dialog.geometry;
    Geometry both;
    both.x = std::max(0, std::min(w.x, d.x));
    both.y = std::max(0, std::min(w.y, d.y));
    both.width = std::min(x->screen_width(), std::max(w.x + w.width, d.x + d.width)) - both.x;
    both.height = std::min(x->screen_height(), std::max(w.y + w.height, d.y + d.height)) - both.y;
    const auto dialogPainted = x->wait_for_image(report.dialog.id, painted, generous);
    ASSERT_TRUE(dialogPainted) << "the dialog never painted";
    crop(x->screenshot(x->root()), both).write_png(outputDir() + "/error-report.png");

    x->key(keysym::Escape);
    EXPECT_EQ(exitCode(program), 0);
}

}  // namespace
}  // namespace coatwise::test
