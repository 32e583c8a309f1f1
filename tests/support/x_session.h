// Drives whole programs under a private Xvfb from the outside, the way a user
// does: real processes, real X input through XTEST, the window manager's close
// request, screenshots. No Qt in here, so a test cannot reach into the program
// it drives.
#pragma once

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image.h"
#include "process.h"

namespace coatwise::test {

struct Geometry {
    int x = 0, y = 0;  // client area's top-left corner, relative to the root window
    int width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

struct WindowInfo {
    xcb_window_t id = XCB_WINDOW_NONE;
    std::string title;
    Geometry geometry;
    bool override_redirect = false;                // pop-ups, menus, tool tips
    xcb_window_t transient_for = XCB_WINDOW_NONE;  // set on dialogs
};

// Keysyms the tests use; any X keysym works.
namespace keysym {
inline constexpr std::uint32_t BackSpace = 0xff08;
inline constexpr std::uint32_t Tab = 0xff09;
inline constexpr std::uint32_t Return = 0xff0d;
inline constexpr std::uint32_t Escape = 0xff1b;
inline constexpr std::uint32_t Down = 0xff54;
inline constexpr std::uint32_t Up = 0xff52;
inline constexpr std::uint32_t Shift_L = 0xffe1;
inline constexpr std::uint32_t Control_L = 0xffe3;
inline constexpr std::uint32_t Alt_L = 0xffe9;
inline constexpr std::uint32_t comma = 0x002c;
}  // namespace keysym

// A private Xvfb (a free display number chosen by the server itself) and one
// connection to it. There is no window manager: top-level windows are the
// root's children and sit where the program puts them.
class XSession {
public:
    // The Xvfb executable, or nullopt when it is not installed (tests skip).
    static std::optional<std::string> find_xvfb();

    // Starts Xvfb and connects; throws std::runtime_error on failure.
    explicit XSession(int screen_width = 1280, int screen_height = 1024);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }
    xcb_connection_t* connection() const { return conn_; }
    xcb_window_t root() const { return root_; }
    int screen_width() const { return screen_width_; }
    int screen_height() const { return screen_height_; }

    // DISPLAY for this server, the xcb platform plugin, and a private runtime
    // directory (without one Qt warns on standard error, which tests read).
    Environment child_environment() const;
    // Starts a program on this display; `extra` goes on top of child_environment().
    Process start(const std::string& program, const std::vector<std::string>& args = {},
                  const Environment& extra = {}, Output out = Output::capture,
                  Output err = Output::capture) const;

    // --- windows -------------------------------------------------------------
    // Mapped top-level windows, dialogs and pop-ups included, in stacking order
    // (bottom first).
    std::vector<WindowInfo> top_level_windows();
    // Waits for a mapped top-level window with exactly this title
    // (_NET_WM_NAME, else WM_NAME), woken by the server's structure and
    // property events.
    std::optional<WindowInfo> wait_for_window(std::string_view title, Milliseconds timeout);
    // Waits until no mapped top-level window has this title.
    bool wait_for_no_window(std::string_view title, Milliseconds timeout);
    // Waits until the window is unmapped or destroyed.
    bool wait_for_window_gone(xcb_window_t window, Milliseconds timeout);
    std::string title(xcb_window_t window);
    // nullopt when the window no longer exists.
    std::optional<Geometry> geometry(xcb_window_t window);

    // Waits for the next MapNotify of a top-level, non-override-redirect
    // window. Events that arrived before the call count, so a caller timing a
    // start-up calls discard_events() before starting the process.
    struct Mapped {
        xcb_window_t window;
        std::chrono::steady_clock::time_point when;
    };
    std::optional<Mapped> wait_for_map(Milliseconds timeout);
    void discard_events();

    // The window manager's close request: WM_PROTOCOLS / WM_DELETE_WINDOW.
    void request_close(xcb_window_t window);
    // Gives the window the keyboard focus, as a window manager does when a
    // window appears or the user clicks it. Without one, keys go to whatever
    // window is under the pointer, and a key sent right after a dialog maps
    // can reach its blocked parent instead: focus a window before typing.
    void focus(xcb_window_t window);

    // --- input through XTEST; each call is flushed and round-tripped --------
    // Points are in the window's client coordinates.
    void move_pointer(xcb_window_t window, int x, int y);
    void press_button(int button = 1);
    void release_button(int button = 1);
    void click(xcb_window_t window, int x, int y, int button = 1);
    void press_key(std::uint32_t keysym);
    void release_key(std::uint32_t keysym);
    // Press and release, with Shift held when the keysym needs it.
    void key(std::uint32_t keysym);
    // Press and release keys while holding modifier keysyms, e.g. Alt_L + F4.
    void key(std::uint32_t keysym, const std::vector<std::uint32_t>& modifiers);
    // Printable ASCII only.
    void type(std::string_view text);

    // --- clipboard ---------------------------------------------------------
    // Runs `copy` (say, Ctrl+C into a field) and returns the text that it put
    // on the CLIPBOARD, as UTF-8. We own the clipboard while `copy` runs, so
    // the program taking it over is an event, not a guess. nullopt when no
    // program took the clipboard within the timeout or it gave no text.
    template <class Action>
    std::optional<std::string> copied_text(Action copy, Milliseconds timeout) {
        claim_clipboard();
        copy();
        return wait_for_clipboard(timeout);
    }
    void claim_clipboard();
    std::optional<std::string> wait_for_clipboard(Milliseconds timeout);

    // --- pixels ---------------------------------------------------------------
    Image screenshot(xcb_window_t window);
    // Retakes the screenshot until `accept` likes it (the program paints
    // after it maps). nullopt on timeout.
    template <class Predicate>
    std::optional<Image> wait_for_image(xcb_window_t window, Predicate accept,
                                        Milliseconds timeout);

    // Round trip: everything sent so far has been processed by the server.
    void sync();

private:
    xcb_atom_t atom(const char* name);
    std::string string_property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    std::optional<WindowInfo> info(xcb_window_t window);
    void watch(xcb_window_t window);
    // Waits for any event up to `deadline`; false on timeout.
    bool wait_event(std::chrono::steady_clock::time_point deadline);
    void handle(xcb_generic_event_t* event);
    struct KeyCode {
        std::uint8_t code;
        bool shift;
    };
    KeyCode keycode(std::uint32_t keysym);
    void fake(std::uint8_t type, std::uint8_t detail, int root_x = 0, int root_y = 0);

    std::optional<Process> server_;
    std::string display_;
    std::string runtime_dir_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    int screen_width_ = 0, screen_height_ = 0;
    xcb_window_t own_window();

    std::vector<Mapped> maps_;  // MapNotify seen and not yet taken by wait_for_map
    std::vector<xcb_keysym_t> keymap_;
    int min_keycode_ = 0, keysyms_per_keycode_ = 0;
    xcb_window_t own_window_ = XCB_WINDOW_NONE;  // owns and receives selections
    bool clipboard_lost_ = false;
    std::optional<xcb_atom_t> selection_property_;  // set by SelectionNotify
};

template <class Predicate>
std::optional<Image> XSession::wait_for_image(xcb_window_t window, Predicate accept,
                                              Milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Image image = screenshot(window);
        if (accept(image)) return image;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Painting sends no event to other clients; a short pause between
        // grabs is the cheapest way to watch it.
        wait_event(std::min(deadline, std::chrono::steady_clock::now() + 20ms));
    }
}

}  // namespace coatwise::test
