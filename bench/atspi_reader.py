#!/usr/bin/env python3
"""A screen reader's part in bench/long_use.sh: listens to the accessibility
events every application on the session's AT-SPI bus sends (focus, state,
text, names, windows) and reads the whole tree of each application once a
second, names, roles, states and texts, as a screen reader's review does.
Runs until it is ended. Says when it listens, and when it first sees each
application, so that the bench can tell the program is being read."""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

seen = set()
events = 0


def on_event(event):
    global events
    events += 1
    try:
        event.source.get_name()
        event.source.get_role_name()
    except GLib.Error:
        pass


def read(node, depth=0):
    if node is None or depth > 20:
        return
    try:
        node.get_name()
        node.get_role_name()
        node.get_state_set()
        text = node.get_text_iface()
        if text is not None:
            Atspi.Text.get_text(text, 0, min(Atspi.Text.get_character_count(text), 200))
        for i in range(node.get_child_count()):
            read(node.get_child_at_index(i), depth + 1)
    except GLib.Error:
        pass  # a pop-up or dialog that went away while being read


def review():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        name = app.get_name()
        if name not in seen and app.get_process_id() != 0:
            seen.add(name)
            print(f"atspi_reader: reading {name!r}", flush=True)
        read(app)
    return True


# What a screen reader says when it starts: programs that start after it
# switch their accessibility on (Qt watches this property).
Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
    "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
    GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
    None, Gio.DBusCallFlags.NONE, 10000, None)
listener = Atspi.EventListener.new(on_event)
for kind in ("focus:", "object:state-changed", "object:text-changed", "object:text-caret-moved",
             "object:property-change", "object:children-changed", "object:selection-changed",
             "window:"):
    listener.register(kind)
GLib.timeout_add(1000, review)
print("atspi_reader: listening", flush=True)
try:
    Atspi.event_main()
except KeyboardInterrupt:
    sys.exit(0)
