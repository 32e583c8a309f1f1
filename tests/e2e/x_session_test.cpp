// Proves the session library on a stand-in window, so the real program's
// end-to-end tests can trust what it reports.
#include "x_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace coatwise::test {
namespace {

constexpr auto generous = 30s;

TEST(Process, CapturesOutputAndExitCode) {
    Process p = Process::start("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, {});
    const auto status = p.wait(generous);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited());
    EXPECT_EQ(status->code, 3);
    EXPECT_GT(status->max_rss_kib, 0);
    EXPECT_EQ(p.out(), "out\n");
    EXPECT_EQ(p.err(), "err\n");
}

TEST(Process, PassesEnvironmentOnTopOfParents) {
    ::setenv("COATWISE_E2E_INHERITED", "kept", 1);
    // The variables are unquoted, so if the given environment replaced the parent's, the lost one
    // would vanish and the output would be just "given".
    Process p = Process::start("/bin/sh", {"-c", "echo $COATWISE_E2E_INHERITED $COATWISE_E2E_SET"},
                               {{{"COATWISE_E2E_SET", "given"}}});
    ASSERT_TRUE(p.wait(generous));
    EXPECT_EQ(p.out(), "kept given\n");
}

TEST(Process, ReportsAChildThatOutlivesTheTimeoutAndKillsIt) {
    Process p = Process::start("/bin/sleep", {"60"}, {});
    // 50 ms is far below the child's 60 s, so this wait must come back empty and leave the child
    // running for kill() to end.
    EXPECT_FALSE(p.wait(50ms));
    EXPECT_TRUE(p.running());
    const ExitStatus status = p.kill();
    EXPECT_FALSE(status.exited());
    EXPECT_EQ(status.signal, SIGKILL);
}

TEST(Process, RefusesAMissingProgram) {
    EXPECT_THROW(Process::start("/nonexistent/program", {}, {}), std::runtime_error);
}

// Decodes our own PNG back (chunk CRCs, IHDR, inflated rows) so the encoder is
// checked against the format, not against itself.
TEST(Image, WritesAValidPng) {
    Image image{3, 2, {0xff0000, 0x00ff00, 0x0000ff, 0x000000, 0xffffff, 0x123456}};
    const std::string path = std::string(SCREENSHOT_DIR) + "/roundtrip.png";
    image.write_png(path);

    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | std::uint8_t(file[at + std::size_t(i)]);
        return v;
    };
    std::string ihdr, idat, types;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the step of 12 +
    // length. IHDR, with 13 data bytes, starts at 8 after the signature, so the next chunk starts
    // at 33.
    for (std::size_t at = 8; at < file.size();) {
        const std::uint32_t length = be32(at);
        const std::string body = file.substr(at + 4, 4 + length);
        // The CRC covers the type and the data but not the length, which is why body starts at the
        // type.
        EXPECT_EQ(be32(at + 8 + length),
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        types += body.substr(0, 4) + " ";
        if (body.starts_with("IHDR")) ihdr = body.substr(4);
        if (body.starts_with("IDAT")) idat += body.substr(4);
        at += 12 + length;
    }
    EXPECT_EQ(types, "IHDR IDAT IEND ");
    ASSERT_EQ(ihdr.size(), 13u);
    // Width 3, height 2, 8 bits a sample, colour type 2 (RGB), then zeros for compression, filter
    // and interlace. The explicit 13 keeps the zero bytes, which would otherwise end the string at
    // once.
    EXPECT_EQ(ihdr, std::string("\0\0\0\3\0\0\0\2\x08\x02\0\0\0", 13));
    // Each row is a filter byte and three 3-byte pixels: 2 * (1 + 9) = 20 bytes.
    std::string raw(2 * (1 + 3 * 3), '\0');
    uLongf raw_size = raw.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size,
                         reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())),
              Z_OK);
    EXPECT_EQ(raw, std::string("\0\xff\0\0\0\xff\0\0\0\xff"
                               "\0\0\0\0\xff\xff\xff\x12\x34\x56",
                               20));
}

TEST(Image, CountsColours) {
    Image image{2, 2, {0xc0c0c0, 0xc0c0c0, 0xc0c0c0, 0x000080}};
    EXPECT_EQ(image.distinct_colours(), 2u);
    EXPECT_EQ(image.most_common_colour(), 0xc0c0c0u);
    // One pixel of the four differs from the grey: 1 / 4.
    EXPECT_DOUBLE_EQ(image.fraction_not(0xc0c0c0), 0.25);
}

class StandIn : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XSession::find_xvfb()) GTEST_SKIP() << "needs Xvfb, which is not installed";
        x.emplace();
    }
    // Optional so that the session starts only after the Xvfb check. A test's Process is a local
    // of its body, so it is destroyed before the session.
    std::optional<XSession> x;
};

// Where the stand-in puts its controls, in its client coordinates.
constexpr int edit_x = 20 + 100, edit_y = 20 + 12;
// The middle of the button: 80 by 24 at (240, 20) gives (280, 32).
constexpr int button_x = 240 + 40, button_y = 20 + 12;

TEST_F(StandIn, IsDrivenLikeAUserAndClosedByTheWindowManagersRequest) {
    Process app = x->start(STANDIN_WINDOW, {"--report"});
    const auto window = x->wait_for_window("  Stand-in", generous);
    ASSERT_TRUE(window) << app.err();
    EXPECT_EQ(window->geometry.width, 651);
    EXPECT_EQ(window->geometry.height, 495);
    EXPECT_FALSE(window->override_redirect);
    // Titles match exactly: the leading spaces count.
    EXPECT_FALSE(x->wait_for_window("Stand-in", 0ms));

    const auto listed = x->top_level_windows();
    ASSERT_EQ(std::count_if(listed.begin(), listed.end(),
                            [](auto& w) { return w.title == "  Stand-in"; }),
              1);
    EXPECT_EQ(x->geometry(window->id), window->geometry);

    x->focus(window->id);
    x->click(window->id, edit_x, edit_y);
    x->type("Hello, 42x");
    x->key(keysym::BackSpace);
    // The keys go in as a callback: select all, then copy, so the text read back is the whole
    // content of the edit.
    const auto copied = x->copied_text(
        [&] {
            x->key('a', {keysym::Control_L});
            x->key('c', {keysym::Control_L});
        },
        generous);
    EXPECT_EQ(copied, "Hello, 42");
    x->key(keysym::Tab);  // the button takes the focus; typing no longer reaches the edit
    // No space among these letters, since a space would press the focused button and add to the
    // click count expected below.
    x->type("lost");
    x->click(window->id, button_x, button_y);

    // A mapped window may not have painted yet. A blank one has a single colour, so it fails both
    // conditions.
    const auto shot = x->wait_for_image(
        window->id,
        [](const Image& i) {
            return i.distinct_colours() > 8 && i.fraction_not(i.most_common_colour()) > 0.01;
        },
        generous);
    ASSERT_TRUE(shot) << "the window stayed blank";
    shot->write_png(std::string(SCREENSHOT_DIR) + "/standin.png");

    x->request_close(window->id);
    const auto status = app.wait(generous);
    ASSERT_TRUE(status) << "the window's close request did not end the program";
    EXPECT_TRUE(status->exited());
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(app.out(), "text=Hello, 42\nclicks=1\nanswers=\n");
    EXPECT_TRUE(x->wait_for_window_gone(window->id, generous));
}

TEST_F(StandIn, ItsDialogIsListedAndAnsweredFromTheKeyboard) {
    Process app = x->start(STANDIN_WINDOW, {"--report", "--dialog"});
    const auto window = x->wait_for_window("  Stand-in", generous);
    ASSERT_TRUE(window) << app.err();

    for (const std::uint32_t answer : {keysym::Return, keysym::Escape}) {
        x->click(window->id, button_x, button_y);
        const auto dialog = x->wait_for_window("Stand-in", generous);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->transient_for, window->id);
        EXPECT_FALSE(dialog->override_redirect);
        const auto all = x->top_level_windows();
        EXPECT_GE(all.size(), 2u);
        x->focus(dialog->id);
        x->key(answer);
        // The dialog is modal, so the next round's click reaches the button only once it is gone.
        EXPECT_TRUE(x->wait_for_window_gone(dialog->id, generous));
    }

    x->request_close(window->id);
    const auto status = app.wait(generous);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(app.out(), "text=\nclicks=2\nanswers=oc\n");
}

TEST_F(StandIn, SeveralCopiesRunSideBySide) {
    Process first = x->start(STANDIN_WINDOW);
    Process second = x->start(STANDIN_WINDOW);
    std::vector<xcb_window_t> ids;
    // Both windows carry the same title, so they are told apart by the ids of their map events, in
    // whichever order they come.
    for (int i = 0; i < 2; ++i) {
        const auto mapped = x->wait_for_map(generous);
        ASSERT_TRUE(mapped);
        ids.push_back(mapped->window);
    }
    EXPECT_NE(ids[0], ids[1]);
    for (xcb_window_t id : ids) {
        EXPECT_EQ(x->title(id), "  Stand-in");
        x->request_close(id);
    }
    for (Process* p : {&first, &second}) {
        const auto status = p->wait(generous);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, 0);
        EXPECT_EQ(p->out(), "");
        EXPECT_EQ(p->err(), "");
    }
    EXPECT_TRUE(x->wait_for_no_window("  Stand-in", generous));
}

TEST_F(StandIn, ASignalEndsIt) {
    Process app = x->start(STANDIN_WINDOW);
    ASSERT_TRUE(x->wait_for_window("  Stand-in", generous));
    app.signal(SIGTERM);
    const auto status = app.wait(generous);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, SIGTERM);
}

}  // namespace
}  // namespace coatwise::test
