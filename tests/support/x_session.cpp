/*
 * Runs a private X server and acts as its one outside user: it finds windows, sends keys and
 * clicks, takes over the clipboard and reads pixels. The constructor must finish its steps in
 * order (server, display number, connection, event selection, keymap) before anything else can
 * work. After that, the waiting methods share one pattern: look at the state, then sleep in
 * wait_event() until the server reports something, and look again. Incoming events go through
 * handle(), which records maps and clipboard changes in members that the waiting methods read.
 * Input goes through fake(), which ends in a round trip, so the server has processed one step
 * before the next is sent.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "session_detail.h"

namespace coatwise::test {

using namespace detail;

namespace {

// xcb hands out replies allocated with malloc, so the deleter has to be free, not delete. A null
// reply is fine to hold: unique_ptr skips the deleter then, and callers test for null.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

}  // namespace

// Walks PATH entry by entry. With "/usr/bin:/bin" (13 characters) the first colon is at 8, so
// "/usr/bin/Xvfb" is tried and start becomes 9; then find() gives npos, min() cuts that to 13,
// "/bin/Xvfb" is tried, and start = 14 ends the loop.
std::optional<std::string> XSession::find_xvfb() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

XSession::XSession(int screen_width, int screen_height) {
    const auto xvfb = find_xvfb();
    if (!xvfb) fail("Xvfb is not installed");

    // The server writes its display number here once it accepts
    // connections, so we neither guess a free number nor poll for readiness.
    int ready[2];
    // Both ends are made close-on-exec, then the flag is cleared on the write end alone, because
    // Xvfb must inherit that descriptor under the same number that -displayfd names.
    if (::pipe2(ready, O_CLOEXEC) != 0) fail_errno("pipe");
    ::fcntl(ready[1], F_SETFD, 0);
    const std::string screen =
        std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24";
    // Nothing owns the two raw descriptors, so they are closed by hand before the exception goes
    // on.
    try {
        // -noreset keeps the server from resetting itself when its last client disconnects, which
        // could otherwise happen between two connections.
        server_ = Process::start(*xvfb,
                                 {"-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                                  "-nolisten", "tcp", "-noreset"},
                                 {{}, Output::discard, Output::discard});
    } catch (...) {
        ::close(ready[0]);
        ::close(ready[1]);
        throw;
    }
    ::close(ready[1]);

    // Our copy of the write end is closed by now, so if the server exits without writing, read()
    // can return 0 and end the loop well before the 30 seconds are over.
    std::string number;
    const auto deadline = Clock::now() + 30s;
    // The number may arrive in pieces, and only the newline shows that it is complete: "9"
    // followed by "9\n" is display 99, not 9.
    while (number.find('\n') == std::string::npos) {
        pollfd fd{ready[0], POLLIN, 0};
        if (::poll(&fd, 1, remaining_ms(deadline)) <= 0) break;
        char buffer[32];
        const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, std::size_t(n));
    }
    ::close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        server_.reset();
        fail("Xvfb did not start");
    }
    display_ = ":" + number.substr(0, number.find('\n'));

    // mkdtemp() replaces the X's in place, hence the writable string. It creates the directory
    // with access for its owner only, as XDG_RUNTIME_DIR requires.
    std::string runtime = (std::filesystem::temp_directory_path() / "coatwise-e2e-XXXXXX").string();
    if (!::mkdtemp(runtime.data())) fail_errno("cannot make a runtime directory");
    runtime_dir_ = runtime;

    int screen_number = 0;
    // xcb_connect() returns an object even on failure, so the error has to be asked for; a null
    // check would tell nothing.
    conn_ = xcb_connect(display_.c_str(), &screen_number);
    if (xcb_connection_has_error(conn_)) fail("cannot connect to Xvfb on " + display_);
    auto it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
    for (int i = 0; i < screen_number; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
    screen_width_ = it.data->width_in_pixels;
    screen_height_ = it.data->height_in_pixels;

    // Substructure events on the root report its children being created, mapped, unmapped and
    // destroyed. The property mask here covers the root's own properties only, which is why
    // handle() calls watch() for each new child.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);

    const auto* xtest = xcb_get_extension_data(conn_, &xcb_test_id);
    if (!xtest || !xtest->present) fail("the X server has no XTEST extension");

    const xcb_setup_t* setup = xcb_get_setup(conn_);
    min_keycode_ = setup->min_keycode;
    // The reply is one flat table with keysyms_per_keycode entries for each keycode, starting at
    // min_keycode. It is copied into keymap_ because the reply is freed when the constructor
    // returns.
    auto mapping = own(xcb_get_keyboard_mapping_reply(
        conn_,
        xcb_get_keyboard_mapping(conn_, setup->min_keycode,
                                 std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr));
    if (!mapping) fail("cannot read the keyboard mapping");
    keysyms_per_keycode_ = mapping->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    keymap_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    // Ensures the event selection above is in force before a program can be started, so that its
    // first window is not missed.
    sync();
}

// The error_code overload keeps a failed removal from throwing out of a destructor. The server
// gets 10 seconds to leave after SIGTERM before it is killed.
XSession::~XSession() {
    if (conn_) xcb_disconnect(conn_);
    if (!runtime_dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime_dir_, ignored);
    }
    if (server_) {
        server_->signal(SIGTERM);
        if (!server_->wait(10s)) server_->kill();
    }
}

Environment XSession::child_environment() const {
    return {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", runtime_dir_}};
}

Process XSession::start(const std::string& program, const std::vector<std::string>& args,
                        const Environment& extra, Output out, Output err) const {
    Process::Options options{child_environment(), out, err};
    // The extra entries are appended, not merged: a name that is already in child_environment()
    // then stands in the list twice, with the caller's value last.
    options.environment.insert(options.environment.end(), extra.begin(), extra.end());
    return Process::start(program, args, options);
}

// The server handles one client's requests in order, so the answer to this cheap query proves that
// all earlier ones were processed. The answer itself is not used. Errors in those earlier requests
// do not show here; they arrive as events.
void XSession::sync() {
    auto reply = own(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
    if (xcb_connection_has_error(conn_)) fail("lost the connection to Xvfb");
}

// The 0 asks the server to create the atom if it does not exist yet. Each call is a round trip,
// and a failed one gives XCB_ATOM_NONE.
xcb_atom_t XSession::atom(const char* name) {
    auto reply = own(xcb_intern_atom_reply(
        conn_, xcb_intern_atom(conn_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The length limit counts 4-byte units, so at most 16384 bytes are returned and a longer value is
// cut. A property that is absent has format 0 and gives an empty string; one stored with another
// type than asked for comes back without its value, so it is empty too.
std::string XSession::string_property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    auto reply = own(xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       std::size_t(xcb_get_property_value_length(reply.get())));
}

std::string XSession::title(xcb_window_t window) {
    const auto net_wm_name = string_property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    if (!net_wm_name.empty()) return net_wm_name;
    return string_property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
}

// The geometry reply places a window relative to its parent, so the position is taken by
// translating the window's own (0, 0) to the root instead. The window may vanish between the two
// requests, so both replies are checked.
std::optional<Geometry> XSession::geometry(xcb_window_t window) {
    auto geo = own(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, window), nullptr));
    auto pos = own(xcb_translate_coordinates_reply(
        conn_, xcb_translate_coordinates(conn_, window, root_, 0, 0), nullptr));
    if (!geo || !pos) return std::nullopt;
    return Geometry{pos->dst_x, pos->dst_y, geo->width, geo->height};
}

// Gives nullopt for a window that is not viewable or that disappears while it is being queried, so
// callers can pass ids that may already be stale.
std::optional<WindowInfo> XSession::info(xcb_window_t window) {
    auto attributes = own(
        xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    const auto geo = geometry(window);
    if (!geo) return std::nullopt;
    WindowInfo info;
    info.id = window;
    info.title = title(window);
    info.geometry = *geo;
    info.override_redirect = attributes->override_redirect;
    auto transient = own(xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // A window id is one 32-bit item, so fewer than 4 bytes means there is nothing to read, and
    // transient_for keeps XCB_WINDOW_NONE.
    if (transient && transient->format == 32 && xcb_get_property_value_length(transient.get()) >= 4)
        info.transient_for =
            *static_cast<const xcb_window_t*>(xcb_get_property_value(transient.get()));
    return info;
}

std::vector<WindowInfo> XSession::top_level_windows() {
    std::vector<WindowInfo> windows;
    auto tree = own(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr));
    if (!tree) return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i)
        if (auto w = info(children[i])) windows.push_back(std::move(*w));
    return windows;
}

void XSession::watch(xcb_window_t window) {
    // Titles can change after a window is mapped; only the window itself
    // reports that.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(conn_, window, XCB_CW_EVENT_MASK, &mask);
}

void XSession::handle(xcb_generic_event_t* event) {
    // The mask strips the top bit, which marks events sent by another client with SendEvent.
    // Errors from unchecked requests, such as watch() on a window that is already gone, arrive
    // here with type 0 and fall through to the default case.
    switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (e->parent == root_) watch(e->window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            // The time recorded is when we read the event, not when the server mapped the window,
            // so it is close only if the caller is already waiting in wait_for_map().
            if (e->event == root_ && !e->override_redirect)
                maps_.push_back({e->window, Clock::now()});
            break;
        }
        case XCB_SELECTION_CLEAR:
            if (reinterpret_cast<xcb_selection_clear_event_t*>(event)->owner == own_window_)
                clipboard_lost_ = true;
            break;
        case XCB_SELECTION_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            // XCB_ATOM_NONE is stored as well: it means the owner refused, and it still has to end
            // the wait in wait_for_clipboard().
            if (e->requestor == own_window_) selection_property_ = e->property;
            break;
        }
        case XCB_SELECTION_REQUEST: {
            // We hold the clipboard only to see it change hands; refuse to serve it.
            const auto* e = reinterpret_cast<xcb_selection_request_event_t*>(event);
            xcb_selection_notify_event_t reply{};
            reply.response_type = XCB_SELECTION_NOTIFY;
            reply.time = e->time;
            reply.requestor = e->requestor;
            reply.selection = e->selection;
            reply.target = e->target;
            reply.property = XCB_ATOM_NONE;
            xcb_send_event(conn_, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&reply));
            xcb_flush(conn_);
            break;
        }
        default:
            break;
    }
}

// True means that some event was handled, not that the awaited one came, so callers check their
// own condition again. The flush comes first because a request still in our buffer would never
// bring the event we sleep for.
bool XSession::wait_event(Clock::time_point deadline) {
    xcb_flush(conn_);
    for (;;) {
        // The queue is checked before the socket: reading a reply elsewhere may already have moved
        // events into xcb's memory, and poll() would not wake up for those.
        if (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
            handle(event);
            std::free(event);
            // Take everything already here so one wake-up sees the whole batch.
            while ((event = xcb_poll_for_event(conn_))) {
                handle(event);
                std::free(event);
            }
            return true;
        }
        if (xcb_connection_has_error(conn_)) fail("lost the connection to Xvfb");
        pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
        const int left = remaining_ms(deadline);
        // A poll() interrupted by a signal returns -1 and goes round again with the time that is
        // left.
        if (left == 0 || ::poll(&fd, 1, left) == 0) return false;
    }
}

// The round trip first brings in every event the server produced before it. They still pass
// through handle(), so new windows are watched and clipboard state stays right; only the recorded
// maps are dropped.
void XSession::discard_events() {
    sync();
    while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
        handle(event);
        std::free(event);
    }
    maps_.clear();
}

// Looks before it waits, so a window that is already there is found even with a zero timeout, and
// there is one last look after the deadline. A change between the look and the wait is not lost,
// because its event is queued and wakes wait_event() at once.
std::optional<WindowInfo> XSession::wait_for_window(std::string_view title, Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        for (auto& w : top_level_windows())
            if (w.title == title) return std::move(w);
        if (Clock::now() >= deadline) return std::nullopt;
        wait_event(deadline);
    }
}

bool XSession::wait_for_no_window(std::string_view title, Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto windows = top_level_windows();
        if (std::none_of(windows.begin(), windows.end(),
                         [&](const WindowInfo& w) { return w.title == title; }))
            return true;
        if (Clock::now() >= deadline) return false;
        wait_event(deadline);
    }
}

// No reply means the window was destroyed. The wake-ups come from the root's substructure events,
// so they cover top-level windows.
bool XSession::wait_for_window_gone(xcb_window_t window, Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        auto attributes = own(xcb_get_window_attributes_reply(
            conn_, xcb_get_window_attributes(conn_, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return true;
        if (Clock::now() >= deadline) return false;
        wait_event(deadline);
    }
}

// Takes maps in the order they arrived, one per call; later ones stay in maps_ for the next call.
std::optional<XSession::Mapped> XSession::wait_for_map(Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (maps_.empty()) {
        if (!wait_event(deadline) && Clock::now() >= deadline) return std::nullopt;
    }
    const Mapped first = maps_.front();
    maps_.erase(maps_.begin());
    return first;
}

// With an empty event mask the message goes to the client that created the window. Returning means
// only that the server has passed it on; the program may still ask the user or refuse, so
// wait_for_window_gone() is needed to see the result.
void XSession::request_close(xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(conn_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    sync();
}

// If the focused window later stops being viewable, focus falls back to whatever is under the
// pointer. A request for a window that is not viewable yet is rejected by the server, and handle()
// ignores that error, so wait for the window first.
void XSession::focus(xcb_window_t window) {
    xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
}

// detail is the button or keycode; for motion, 0 means that the coordinates are absolute. Buttons
// and keys ignore the coordinates, so their callers leave them at 0.
void XSession::fake(std::uint8_t type, std::uint8_t detail, int root_x, int root_y) {
    xcb_test_fake_input(conn_, type, detail, XCB_CURRENT_TIME, root_, std::int16_t(root_x),
                        std::int16_t(root_y), 0);
    sync();
}

void XSession::move_pointer(xcb_window_t window, int x, int y) {
    const auto geo = geometry(window);
    if (!geo) fail("no such window");
    // A window at (100, 50) and a point (48, 108) inside it give (148, 158) on the root.
    fake(XCB_MOTION_NOTIFY, 0, geo->x + x, geo->y + y);
}

void XSession::press_button(int button) { fake(XCB_BUTTON_PRESS, std::uint8_t(button)); }

void XSession::release_button(int button) { fake(XCB_BUTTON_RELEASE, std::uint8_t(button)); }

// XTEST presses have no target window: they land on whatever is topmost under the pointer. So the
// pointer moves first, and the window must not be covered at that point.
void XSession::click(xcb_window_t window, int x, int y, int button) {
    move_pointer(window, x, y);
    press_button(button);
    release_button(button);
}

// Searches the whole unshifted column before the shifted one, so a key that needs no Shift is
// preferred. With 7 keysyms per keycode and a lowest keycode of 8, a match in the row at i = 210
// is keycode 8 + 210 / 7 = 38. The test per > column also keeps a step of 0 from looping forever.
XSession::KeyCode XSession::keycode(std::uint32_t sym) {
    const int per = keysyms_per_keycode_;
    for (int column : {0, 1})
        for (std::size_t i = 0; per > column && i + std::size_t(column) < keymap_.size();
             i += std::size_t(per))
            if (keymap_[i + std::size_t(column)] == sym)
                return {std::uint8_t(min_keycode_ + int(i) / per), column == 1};
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", sym);
    fail(std::string("keysym ") + hex + " is not on the keyboard");
}

void XSession::press_key(std::uint32_t sym) { fake(XCB_KEY_PRESS, keycode(sym).code); }

void XSession::release_key(std::uint32_t sym) { fake(XCB_KEY_RELEASE, keycode(sym).code); }

void XSession::key(std::uint32_t sym) { key(sym, {}); }

void XSession::key(std::uint32_t sym, const std::vector<std::uint32_t>& modifiers) {
    // All keycodes are looked up before anything is pressed, so an unknown keysym fails without
    // leaving a modifier held down.
    const KeyCode k = keycode(sym);
    std::vector<std::uint8_t> held;
    for (std::uint32_t m : modifiers) held.push_back(keycode(m).code);
    if (k.shift) held.push_back(keycode(keysym::Shift_L).code);
    for (std::uint8_t code : held) fake(XCB_KEY_PRESS, code);
    fake(XCB_KEY_PRESS, k.code);
    fake(XCB_KEY_RELEASE, k.code);
    // Released in reverse order, as nested presses are.
    for (auto it = held.rbegin(); it != held.rend(); ++it) fake(XCB_KEY_RELEASE, *it);
}

// Characters before an unsupported one have already been typed when this fails. Bytes of
// multi-byte UTF-8 are rejected whether char is signed (below 0x20) or unsigned (above 0x7f).
void XSession::type(std::string_view text) {
    for (char c : text) {
        if (c == '\n')
            key(keysym::Return);
        else if (c == '\t')
            key(keysym::Tab);
        else if (c >= 0x20 && c < 0x7f)
            key(std::uint32_t(c));  // printable ASCII keysyms are the characters themselves
        else
            fail("type() takes printable ASCII only");
    }
}

// Created on first use and never mapped, so top_level_windows() does not list it even though it is
// a child of the root.
xcb_window_t XSession::own_window() {
    if (own_window_ == XCB_WINDOW_NONE) {
        own_window_ = xcb_generate_id(conn_);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, own_window_, root_, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
    }
    return own_window_;
}

// The round trip makes us the owner before the caller triggers the copy; the program's takeover
// then has an owner to displace, and that sends the SelectionClear which wait_for_clipboard()
// waits for.
void XSession::claim_clipboard() {
    xcb_set_selection_owner(conn_, own_window(), atom("CLIPBOARD"), XCB_CURRENT_TIME);
    clipboard_lost_ = false;
    sync();
}

// Works in two stages under a single deadline: first another client takes the clipboard, then that
// client answers our request for its text by writing it into a property of our window.
std::optional<std::string> XSession::wait_for_clipboard(Milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!clipboard_lost_)
        if (!wait_event(deadline) && Clock::now() >= deadline) return std::nullopt;

    const xcb_atom_t property = atom("COATWISE_CLIPBOARD");
    // Cleared before the request goes out, so that an answer to an earlier one does not pass for
    // this one.
    selection_property_.reset();
    xcb_convert_selection(conn_, own_window(), atom("CLIPBOARD"), atom("UTF8_STRING"), property,
                          XCB_CURRENT_TIME);
    while (!selection_property_)
        if (!wait_event(deadline) && Clock::now() >= deadline) return std::nullopt;
    if (*selection_property_ == XCB_ATOM_NONE) return std::nullopt;
    // The 1 deletes the property once it is read to the end, leaving the name free for the next
    // transfer. The limit is 1 << 20 units of 4 bytes, or 4 MiB. INCR announces a transfer in
    // pieces, which counts as no text here.
    auto reply = own(xcb_get_property_reply(
        conn_,
        xcb_get_property(conn_, 1, own_window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        nullptr));
    if (!reply || reply->format != 8 || reply->type == atom("INCR")) return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       std::size_t(xcb_get_property_value_length(reply.get())));
}

// The server refuses this for a window that is not viewable or that reaches beyond the screen.
// Other windows lying on top appear in the picture.
Image XSession::screenshot(xcb_window_t window) {
    auto geo = own(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, window), nullptr));
    if (!geo) fail("no such window");
    xcb_generic_error_t* error = nullptr;
    auto reply = own(xcb_get_image_reply(
        conn_,
        xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geo->width, geo->height, ~0u),
        &error));
    if (!reply) {
        std::free(error);
        fail("cannot read the window's pixels (is it mapped?)");
    }
    Image image;
    image.width = geo->width;
    image.height = geo->height;
    // At 4 bytes a pixel the rows need no padding, so the size must match exactly: 10 x 5 pixels
    // are 200 bytes.
    const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    const int length = xcb_get_image_data_length(reply.get());
    // Xvfb's 24-bit visual keeps pixels in 32-bit little-endian words.
    if (reply->depth != 24 || std::size_t(length) != count * 4) fail("unexpected pixel format");
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    // Bytes 0x30, 0x20, 0x10 become 0x102030; the fourth byte of each pixel is unused and dropped.
    // Building the value from bytes gives the same result on any host byte order.
    image.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        image.pixels[i] = std::uint32_t(data[4 * i]) | std::uint32_t(data[4 * i + 1]) << 8 |
                          std::uint32_t(data[4 * i + 2]) << 16;
    return image;
}

}  // namespace coatwise::test
