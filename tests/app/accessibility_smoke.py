"""Looks at the running application through AT-SPI, as a screen reader would.

Finds the application and its window by their names, and the window's three columns:
the sidebar ("Renamers", holding the list of renamers), the actions column (named after
the renamer selected in that list) and the files column ("Preview"), whose table of files
("Files") shows every file of the folder given with --files, its current name in the
first column and a new name in the third. Then presses the files column's "Rename"
button through AT-SPI's action interface and waits until the folder holds the new names,
and presses "Undo" on the screen that follows and waits for the old names.
Prints the accessible tree when something is missing. Exit code 0 when everything was
found and the files were renamed on disk.
"""

import argparse
import os
import sys
import time

import pyatspi

APP_NAME = "Quorvantile"
WINDOW_TITLE = "Quorvantile"
TIMEOUT_SECONDS = 60


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node):
    yield node
    for child in children(node):
        if child is not None:
            yield from walk(child)


def describe(node, depth=0, limit=8):
    lines = []
    try:
        lines.append("  " * depth + "%s %r" % (node.getRoleName(), node.name))
    except Exception as error:
        lines.append("  " * depth + "unreadable: %s" % error)
        return lines
    if depth < limit:
        for child in children(node):
            if child is not None:
                lines.extend(describe(child, depth + 1, limit))
    return lines


def find_application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.name == APP_NAME:
            return app
    return None


def wait_for(find, what):
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.25)
    raise LookupError("no %s after %d s" % (what, TIMEOUT_SECONDS))


# The window builds and drops some of its objects as it goes (the cards of a renamer as
# they come on screen, the cells of a table): one that went while the tree was walked has
# neither role nor name, and is passed over like one that never was.
def role(node):
    try:
        return node.getRole()
    except Exception:
        return None


def name(node):
    try:
        return node.name
    except Exception:
        return None


def table_cells(table):
    """The rows of the table as lists of cell names."""
    try:
        grid = table.queryTable()
        return [[grid.getAccessibleAt(row, column).name for column in range(grid.nColumns)]
                for row in range(grid.nRows)]
    except NotImplementedError:
        cells = [c.name for c in children(table) if c is not None and role(c) == pyatspi.ROLE_TABLE_CELL]
        return [cells[i:i + 3] for i in range(0, len(cells), 3)]


def check_files(files_column, folder):
    table = next((n for n in walk(files_column) if role(n) == pyatspi.ROLE_TABLE and name(n) == "Files"), None)
    if table is None:
        raise LookupError("no table of files in the files column")
    rows = table_cells(table)
    shown = sorted(row[0] for row in rows)
    expected = sorted(os.listdir(folder))
    if shown != expected:
        raise LookupError("files in the table: %r, in the folder: %r" % (shown, expected))
    unnamed = [row[0] for row in rows if len(row) < 3 or not row[2]]
    if unnamed:
        raise LookupError("rows without a new name: %r" % unnamed)
    return rows


def check_window(app, folder):
    frames = [n for n in children(app) if n is not None and role(n) == pyatspi.ROLE_FRAME]
    window = next((f for f in frames if f.name == WINDOW_TITLE), None)
    if window is None:
        raise LookupError("no window titled %r" % WINDOW_TITLE)

    panels = [n for n in walk(window) if role(n) == pyatspi.ROLE_PANEL and name(n)]
    by_name = {name(p): p for p in panels}
    sidebar = by_name.get("Renamers")
    files = by_name.get("Preview")
    if sidebar is None or files is None:
        raise LookupError("columns found: %r" % sorted(by_name))

    # The renamers and their folders: a tree whose cells are the rows.
    list_roles = (pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE)
    renamers = next((n for n in walk(sidebar) if role(n) in list_roles and name(n) == "Renamers"), None)
    if renamers is None:
        raise LookupError("no list of renamers in the sidebar")
    chosen = [item.name for item in children(renamers)
              if item is not None and item.getState().contains(pyatspi.STATE_SELECTED)]
    if len(chosen) != 1:
        raise LookupError("renamers selected: %r" % chosen)
    selected = chosen[0]
    if selected not in by_name:
        raise LookupError("no actions column named after the selected renamer %r; columns: %r"
                          % (selected, sorted(by_name)))
    rows = check_files(files, folder) if folder else None
    return files, rows


def press_rename(files_column, folder, rows):
    """Presses Rename as a screen reader's user would, and waits for the new names on disk."""
    expected = sorted(row[2] for row in rows)
    if expected == sorted(row[0] for row in rows):
        raise LookupError("no file would change: %r" % rows)
    button = next((n for n in walk(files_column)
                   if role(n) == pyatspi.ROLE_PUSH_BUTTON and name(n) == "Rename"), None)
    if button is None:
        raise LookupError("no Rename button in the files column")
    if not button.getState().contains(pyatspi.STATE_ENABLED):
        raise LookupError("the Rename button is disabled")
    actions = button.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    index = names.index("Press") if "Press" in names else 0
    actions.doAction(index)
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while sorted(os.listdir(folder)) != expected:
        if time.monotonic() > deadline:
            raise LookupError("after Rename the folder holds %r, expected %r"
                              % (sorted(os.listdir(folder)), expected))
        time.sleep(0.25)


def press_undo(files_column, folder, rows):
    """Presses the result screen's Undo and waits for the old names on disk."""
    expected = sorted(row[0] for row in rows)
    deadline = time.monotonic() + TIMEOUT_SECONDS
    button = None
    while button is None:
        button = next((n for n in walk(files_column)
                       if role(n) == pyatspi.ROLE_PUSH_BUTTON and name(n) == "Undo"
                       and n.getState().contains(pyatspi.STATE_SHOWING)), None)
        if button is None:
            if time.monotonic() > deadline:
                raise LookupError("no Undo button on the screen that follows the rename")
            time.sleep(0.25)
    actions = button.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    actions.doAction(names.index("Press") if "Press" in names else 0)
    while sorted(os.listdir(folder)) != expected:
        if time.monotonic() > deadline:
            raise LookupError("after Undo the folder holds %r, expected %r"
                              % (sorted(os.listdir(folder)), expected))
        time.sleep(0.25)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", help="the folder given to the application")
    arguments = parser.parse_args()

    app = None
    try:
        app = wait_for(find_application, "application %r on the accessibility bus" % APP_NAME)
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while True:
            try:
                files, rows = check_window(app, arguments.files)
                break
            except LookupError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.25)
        if arguments.files:
            press_rename(files, arguments.files, rows)
            press_undo(files, arguments.files, rows)
    except LookupError as error:
        print("accessibility smoke test: %s" % error, file=sys.stderr)
        if app is not None:
            print("\n".join(describe(app)), file=sys.stderr)
        return 1
    print("accessibility smoke test: the window, its three columns and the folder's files are there;"
          " Rename renamed them and Undo gave back their names")
    return 0


if __name__ == "__main__":
    sys.exit(main())
