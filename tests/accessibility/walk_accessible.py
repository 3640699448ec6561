#!/usr/bin/python3
"""Reads the windows of one program through the accessibility bus (AT-SPI), as a screen reader
or a desktop automation tool does, and fails on any control a user can act on that has no name.

Usage: walk_accessible.py <pid> [--rows] ; prints one line per window (its name, the named
controls, the nameless ones, the decorative pictures: images without a name, which take no
focus, since a focusable one is a control without a name), then every nameless control with its path. With --rows it also
prints the first row of every table and the texts of every status bar.
Exit code: 0 when every control is named, 1 otherwise, 2 when the program is not on the bus.
"""
import sys
import time

import pyatspi

# Roles a user acts on: each needs a name.
ACTING = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_LINK,
}


def application_of(pid, wait_seconds=20):
    deadline = time.time() + wait_seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                continue
        time.sleep(0.2)
    return None


def needs_name(node):
    role = node.getRole()
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING):
        return False
    return role in ACTING or states.contains(pyatspi.STATE_FOCUSABLE)


def walk(node, path, found, decorative):
    try:
        children = list(node)
    except Exception:
        children = []
    for child in children:
        if child is None:
            continue
        role = child.getRoleName()
        where = path + [role + (" \"%s\"" % child.name if child.name else "")]
        # Table cells are named by their text; the table itself is walked by --rows.
        if child.getRole() in (pyatspi.ROLE_TABLE_CELL,):
            continue
        if needs_name(child):
            found.append((bool(child.name and child.name.strip()), " > ".join(where)))
        elif (child.getRole() == pyatspi.ROLE_IMAGE and not child.name
              and child.getState().contains(pyatspi.STATE_SHOWING)):
            decorative.append(" > ".join(where))
        walk(child, where, found, decorative)


def first_rows(node, out):
    for child in node:
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_TABLE:
            table = child.queryTable()
            if table.nRows > 0:
                cells = [table.getAccessibleAt(0, c).name for c in range(table.nColumns)]
                headers = [table.getColumnDescription(c) for c in range(table.nColumns)]
                out.append(("table headers", headers))
                out.append(("table first row", cells))
        elif child.getRole() == pyatspi.ROLE_STATUS_BAR:
            out.append(("status bar", [c.name for c in child
                                       if c is not None and c.getState().contains(pyatspi.STATE_SHOWING)]))
        else:
            first_rows(child, out)


def main():
    pid = int(sys.argv[1])
    app = application_of(pid)
    if app is None:
        print("the program %d is not on the accessibility bus" % pid)
        return 2
    nameless_total = 0
    for window in app:
        if window is None or not window.getState().contains(pyatspi.STATE_SHOWING):
            continue
        found = []
        decorative = []
        walk(window, [window.name], found, decorative)
        named = sum(1 for ok, _ in found if ok)
        nameless = [where for ok, where in found if not ok]
        nameless_total += len(nameless)
        print("window \"%s\": %d named, %d nameless, %d decorative pictures"
              % (window.name, named, len(nameless), len(decorative)))
        for where in nameless:
            print("  NAMELESS: " + where)
        if "--rows" in sys.argv:
            out = []
            first_rows(window, out)
            for what, texts in out:
                print("  %s: %s" % (what, " | ".join(texts)))
    return 1 if nameless_total else 0


if __name__ == "__main__":
    sys.exit(main())
