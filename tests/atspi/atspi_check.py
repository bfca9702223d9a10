#!/usr/bin/python3
"""What a screen reader sees of kbdconf, read from the desktop's accessibility bus (AT-SPI).

Run by scripts/test.d/atspi.sh inside Xvfb and a private session bus, with the program already
started. Walks the main window in every LED mode and the key dialog on every page, checks the Tab
order around the footer link and the group name editor, then assigns "Volume up" to F1 with the
keyboard alone and follows the focus, description and notification events on the way.
Exits 1 with the list of faults; prints the events of the assignment either way.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP = "kbdconf"
INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_LINK, pyatspi.ROLE_TREE_ITEM,
}
faults = []
events = []  # (kind, role, name, description) in the order the bus delivered them
focus = [None]  # the object of the last focus event: where a screen reader is


def fault(text):
    if text not in faults:
        faults.append(text)


def pump(seconds):
    """Lets the bus deliver events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, predicate, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = predicate()
        except Exception:  # objects vanish while a window opens or closes
            value = None
        if value:
            return value
        pump(0.1)
    fault(f"timed out waiting for {what}")
    return None


def key(*names):
    """Presses keys as a person would, through the X server."""
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        pump(0.12)


def activate(title):
    """Gives the window the keyboard focus: Xvfb has no window manager to do it on a click."""
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{title}$", "windowfocus", "--sync"],
                   check=False, timeout=10)
    pump(0.3)


def press(node):
    """The object's first action, as a screen reader's "activate" (a page tab shows its page)."""
    node.queryAction().doAction(0)
    pump(0.4)


def page_tabs(tab_list):
    """The tabs, without the tab bar's scroll buttons."""
    return [t for t in tab_list if t.getRole() == pyatspi.ROLE_PAGE_TAB]


def show_page(dlg, page):
    """Qt makes the page tabs' objects anew when asked for, so each press finds its tab again."""
    for _ in range(3):
        try:
            press(page_tabs(find(dlg, pyatspi.ROLE_PAGE_TAB_LIST))[page])
            return
        except Exception:
            pump(0.2)
    fault(f"key dialog: page tab {page + 1} cannot be pressed")


def states(node):
    return node.getState()


def showing(node):
    return states(node).contains(pyatspi.STATE_SHOWING)


def path_of(node):
    parts = []
    while node is not None and node.getRole() != pyatspi.ROLE_APPLICATION:
        parts.append(f"{node.getRoleName()} '{node.name}'")
        node = node.parent
    return " / ".join(reversed(parts))


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP:
            return app
    return None


def windows():
    app = application()
    return [w for w in app if w is not None and showing(w)] if app else []


def descendants(node, skip_keys=False):
    """Every showing object below node, depth first."""
    for child in node:
        if child is None or not showing(child):
            continue
        yield child
        if skip_keys and child.name in ("Keyboard", "键盘") and child.childCount > 50:
            continue
        yield from descendants(child, skip_keys)


def check_window(window, where, skip_keys=False):
    """The faults a screen reader meets in one window, in one state of it."""
    for node in descendants(window, skip_keys):
        role = node.getRole()
        st = states(node)
        if role == pyatspi.ROLE_FRAME:
            fault(f"{where}: a window (role frame) inside the window: {path_of(node)}")
        if role in INTERACTIVE and not node.name.strip():
            fault(f"{where}: {node.getRoleName()} without a name: {path_of(node)}")
        if role == pyatspi.ROLE_RADIO_BUTTON and not (node.parent and node.parent.name.strip()):
            fault(f"{where}: radio button '{node.name}' in a group without a label: {path_of(node)}")
        if st.contains(pyatspi.STATE_FOCUSABLE):
            ext = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if ext.width <= 0 or ext.height <= 0:
                fault(f"{where}: focusable {node.getRoleName()} '{node.name}' has no extents: {path_of(node)}")
            elif role not in INTERACTIVE | {pyatspi.ROLE_PANEL, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE,
                                             pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_PAGE_TAB_LIST} \
                    and not node.name.strip():
                fault(f"{where}: focusable {node.getRoleName()} without a name: {path_of(node)}")


def tab_to(window, what, predicate, limit=40):
    """Tabs through the window until the focused object is the one wanted."""
    for _ in range(limit):
        node = focus[0]
        if node is not None and predicate(node):
            return node
        key("Tab")
    fault(f"Tab never reached {what}")
    return None


def find(node, role, name=None):
    for child in descendants(node):
        if child.getRole() == role and (name is None or child.name == name):
            return child
    return None


def focused(window):
    """The innermost focused object: a key, not the picture that holds it."""
    found = None
    for node in descendants(window):
        if states(node).contains(pyatspi.STATE_FOCUSED):
            found = node
    return found


TITLE_BAR_BUTTONS = ("Minimise", "Maximise", "Restore", "Close")


def dlg_contains(dlg, node):
    """Whether node lies inside the dialog."""
    node = node.parent
    while node is not None:
        if node == dlg:
            return True
        node = node.parent
    return False


def is_key(node):
    parent = node.parent
    return node.getRole() == pyatspi.ROLE_PUSH_BUTTON and parent is not None and parent.childCount > 50


def main_window():
    shown = windows()
    return shown[0] if len(shown) == 1 else None


def dialog():
    for w in windows():
        if w.getRole() == pyatspi.ROLE_DIALOG:
            return w
    return None


def on_event(event):
    source = event.source
    try:
        role, name, description = source.getRoleName(), source.name, source.description
    except Exception:
        return
    if event.type.startswith("object:state-changed:showing"):
        # Only a notification that shows is spoken; every other object's showing is noise here.
        if role != "notification" or not event.detail1:
            return
    if event.type.endswith(("accessible-description", "accessible-name")) and isinstance(event.any_data, str):
        description = event.any_data  # as it was told, not as it reads now
    if event.type.startswith("object:state-changed:focused"):
        if not event.detail1:
            return
        focus[0] = source
    events.append((event.type, role, name, description))


def check_main_window(window):
    check_window(window, "main window")
    label = find(window, pyatspi.ROLE_LABEL, "Mode")
    combo = label and next((c for c in label.parent if c.getRole() == pyatspi.ROLE_COMBO_BOX), None)
    if combo is None:
        fault("main window: no combo box beside the label 'Mode'")
        return
    extents = combo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    mode_combo = lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX and \
        n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x == extents.x
    if not tab_to(window, "the Mode combo box", mode_combo):
        return
    key("Home")
    seen = []
    for mode in range(10):
        if mode:
            key("Down")
        pump(0.3)
        value = combo.description or combo.name
        seen.append(value)
        check_window(window, f"main window, LED mode {mode + 1} ({value})", skip_keys=True)
    if len(set(seen)) != 10:
        fault(f"main window: the Mode combo box did not tell its ten values: {seen}")
    check_footer_link_last(window)


def check_footer_link_last(window):
    """The footer's link is the last stop: Tab from it goes back to the top, not into the lighting."""
    link_name = "Visit the maker's site"
    if not tab_to(window, f"'{link_name}'", lambda n: n.name == link_name, limit=60):
        return
    link = focus[0]
    key("Tab")
    after = focus[0]
    picture = find(window, pyatspi.ROLE_PANEL, "Keyboard")
    if after is None or picture is None:
        fault("main window: nothing took the focus after the footer link")
        return
    top = picture.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y
    if after == link or after.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y >= top:
        fault(f"main window: the footer link is not the last stop of the Tab order: Tab goes on to {path_of(after)}")


def check_dialog_pages(dlg):
    tabs = find(dlg, pyatspi.ROLE_PAGE_TAB_LIST)
    if tabs is None:
        fault("key dialog: no page tabs")
        return
    for page in range(len(page_tabs(tabs))):
        show_page(dlg, page)
        if page == 0:
            add_group(dlg)
        check_window(dlg, f"key dialog, page '{tabs[page].name}'")


def add_group(dlg):
    """A group in the list, so that its item is checked too (the library starts empty)."""
    button = find(dlg, pyatspi.ROLE_PUSH_BUTTON, "New group")
    if button is None:
        fault("key dialog: no 'New group' button")
        return
    press(button)
    groups = find(dlg, pyatspi.ROLE_LIST, "Macro groups")
    items = wait_for("an item in the group list", lambda: [i for i in descendants(groups)
                                                            if i.getRole() == pyatspi.ROLE_LIST_ITEM])
    if items and not items[0].name.strip():
        fault("key dialog: the new group's list item has no name")
    # Its name is being typed: the editor sits right after its list, so Shift+Tab goes back there.
    editor = wait_for("the focus on the group name editor", lambda: focus[0] is not None and focus[0].name == "Group name")
    if not editor:
        return
    key("shift+Tab")
    back = focus[0]
    if back is None or not (back.name == "Macro groups" or (back.parent is not None and back.parent.name == "Macro groups")):
        fault(f"key dialog: Shift+Tab from the group name editor went to {back and path_of(back)!r}, not its list")


def to_f1(window):
    """Tab to the picture, then the arrows to F1."""
    if not tab_to(window, "a key of the picture", is_key):
        return False
    # From wherever the ring stands: to Esc (top left), then right to F1.
    if not (focused(window) and focused(window).name == "Esc"):
        key("Up", "Up", "Up", "Up", "Up", "Up", "Home")
    for _ in range(20):
        if focused(window) and focused(window).name == "Esc":
            break
        key("Left")
    key("Right")
    return wait_for("the focus on F1", lambda: focused(window).name == "F1")


def choose_in_combo(dlg, value):
    """Tab to the dialog's combo box, then Down from its first item until it says value."""
    if not tab_to(dlg, "the media combo box", lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX):
        return False
    combo = focus[0]
    key("Home")
    for _ in range(40):
        if value in (combo.name, combo.description):
            return True
        key("Down")
    if value in (combo.name, combo.description):
        return True
    fault(f"key dialog: the media combo box never said '{value}' ({combo.name!r}, {combo.description!r})")
    return False


def assign_by_keyboard(window):
    """Tab to the picture, arrows to F1, Return, the media page, Volume up, Return on OK."""
    if not to_f1(window):
        return
    del events[:]
    key("Return")
    dlg = wait_for("the key dialog", dialog)
    if not dlg:
        return
    pump(0.5)
    first = focus[0]
    if first is None or first.getRole() == pyatspi.ROLE_PUSH_BUTTON and first.name in TITLE_BAR_BUTTONS \
            or not dlg_contains(dlg, first):
        fault(f"key dialog: opened with the focus on {first and path_of(first)!r}, not on a control of its page")
    if "F1" not in dlg.name:
        fault(f"key dialog: its name '{dlg.name}' does not say which key is set")
    check_dialog_pages(dlg)
    tabs = find(dlg, pyatspi.ROLE_PAGE_TAB_LIST)
    media = next((i for i, t in enumerate(page_tabs(tabs)) if t.name.startswith("Media")), None)
    if media is None:
        fault("key dialog: no media page")
        return
    show_page(dlg, media)
    if not choose_in_combo(dlg, "Volume up"):
        return
    if not tab_to(dlg, "OK", lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "OK"):
        return
    key("Return")
    wait_for("the key dialog to close", lambda: dialog() is None)
    f1 = find(window, pyatspi.ROLE_PUSH_BUTTON, "F1")
    wait_for("F1 to say what it does now", lambda: "Volume up" in f1.description, timeout=8)
    end = time.monotonic() + 3
    while time.monotonic() < end and not states(f1).contains(pyatspi.STATE_FOCUSED):
        pump(0.1)
    # The notice tells the end of the write once the keyboard has rested for a moment.
    wait_for("the notification of the write's end",
             lambda: any(e[0].startswith("object:state-changed:showing") for e in events), timeout=5)
    pump(1.0)


def check_events():
    names = [(kind, role, name, description) for kind, role, name, description in events]
    focus = [(role, name) for kind, role, name, _ in names if kind.startswith("object:state-changed:focused")]
    if not focus or focus[-1] != ("push button", "F1"):
        fault(f"events: the focus did not come back to F1 after the dialog: {focus[-5:]}")
    if not any(role == "dialog" or name for role, name in focus[:3]):
        fault(f"events: no focus event when the dialog opened: {focus[:5]}")
    told = [e for e in names if e[0].endswith("accessible-description") and e[2] == "F1"]
    if len(told) != 1 or "Volume up" not in told[0][3]:
        fault(f"events: F1's new assignment was told {len(told)} times, not once: {told}")
    notices = [e for e in names if e[0].startswith("object:state-changed:showing")]
    if [n[2] for n in notices] != ["F1 written to the keyboard."]:
        fault(f"events: the end of the write was not announced once as a notification: {notices}")
    checked = [e for e in names if e[0].startswith("object:state-changed:checked") and e[1] == "push button"]
    if len(checked) > 2:
        fault(f"events: {len(checked)} keys changed their checked state for one assignment")


def check_keyboard_log():
    log = os.environ.get("KBDCONF_EMULATOR_LOG", "")
    lines = open(log).read().splitlines() if log and os.path.exists(log) else []
    if not any(" set " in line for line in lines):
        fault("the emulated keyboard received no report")
    kbdctl = sys.argv[1] if len(sys.argv) > 1 else ""
    if kbdctl:
        slots = subprocess.run([kbdctl, "--demo", "--json", "slots"], capture_output=True, text=True).stdout
        if "Volume" not in slots:
            fault(f"the emulated keyboard holds no media key after the assignment: {slots[:300]}")


def main():
    listener = on_event
    for kind in ("object:state-changed:focused", "object:state-changed:checked", "object:state-changed:showing",
                 "object:property-change:accessible-name", "object:property-change:accessible-description", "focus:"):
        pyatspi.Registry.registerEventListener(listener, kind)
    window = wait_for("the main window on the accessibility bus", main_window, timeout=30)
    if window is None:
        print("\n".join(faults))
        return 1
    activate(window.name)
    pump(1.0)
    if window.getRole() != pyatspi.ROLE_FRAME:
        fault(f"main window: role {window.getRoleName()}, not a window (frame)")
    check_main_window(window)
    assign_by_keyboard(window)
    check_events()
    check_keyboard_log()
    print("atspi: events of the assignment:")
    for kind, role, name, description in events:
        print(f"  {kind}: {role} '{name}'" + (f" — {description}" if description else ""))
    if faults:
        print("atspi: FAILED:\n  " + "\n  ".join(faults))
        return 1
    print("atspi: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
