#!/usr/bin/env python3
# Finds a control of the editor page in the accessibility tree that the web view helper
# shows (AT-SPI, through the session's accessibility bus) and prints its box in the web
# view's window: "X Y WIDTH HEIGHT". The page's own layout decides where a control is; a
# test clicks it as a user would without knowing the layout.
#
#   page-control-box.py ROLE NAME [SECONDS]
# ROLE is an AT-SPI role name ("combo box"), NAME the control's accessible name ("Note"); a
# menu's name is its label followed by the item it shows ("Note C1 (36)"), and counts too.
# Waits up to SECONDS (default 60) for a shown control of that role and name; exit 1 when
# none appears.

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

HELPER = "rotanova-webview"


def shown(node):
    states = node.get_state_set()
    return states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.VISIBLE)


def find(node, role, name, depth=0):
    if node is None or depth > 60:
        return None
    try:
        named = node.get_name() or ""
        if node.get_role_name() == role and (named == name or named.startswith(name + " ")) and shown(node):
            return node
        for index in range(node.get_child_count()):
            found = find(node.get_child_at_index(index), role, name, depth + 1)
            if found is not None:
                return found
    except gi.repository.GLib.Error:
        # An object gone while the tree is read (the page re-renders its bar).
        return None
    return None


def control_box(role, name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None or application.get_name() != HELPER:
            continue
        control = find(application, role, name)
        if control is not None:
            box = Atspi.Component.get_extents(control, Atspi.CoordType.WINDOW)
            if box.width > 0 and box.height > 0:
                return box
    return None


def main():
    if len(sys.argv) not in (3, 4):
        print("usage: page-control-box.py ROLE NAME [SECONDS]", file=sys.stderr)
        return 2
    role, name = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) == 4 else 60)
    while True:
        box = control_box(role, name)
        if box is not None:
            print(box.x, box.y, box.width, box.height)
            return 0
        if time.monotonic() > deadline:
            print(f"no shown {role} named {name!r} in {HELPER}'s accessibility tree", file=sys.stderr)
            return 1
        time.sleep(0.5)


if __name__ == "__main__":
    sys.exit(main())
