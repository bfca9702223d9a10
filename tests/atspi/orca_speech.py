#!/usr/bin/python3
"""What Orca says of kbdconf: the keyboard-only assignment of a media key, then a lighting value.

Run by tests/atspi/orca_speech.sh with the program and Orca (writing its debug log) already
started. Presses the keys as tests/atspi/atspi_check.py does, but after each key waits until Orca
has had its say: Orca drops a focus change that a newer one overtakes while it is still busy, and
a person waits for the speech too. Then reads the "SPEECH OUTPUT" lines of Orca's log.
Arguments: Orca's debug log, the program's language (en or cn). Exits 1 with the list of faults;
prints what Orca said, step by step, either way.
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ in the source tree for the shared module
import atspi_check as a  # noqa: E402

TEXTS = {
    "en": {"dialog": "Key settings — F1", "media": "Media key", "value": "Volume up", "ok": "OK", "mode": "Mode"},
    "cn": {"dialog": "按键设置 — F1", "media": "多媒体键", "value": "音量加", "ok": "确定", "mode": "模式"},
}
# 00:16:24.032149 - SPEECH OUTPUT: 'Rainbow wave.'{'established': False}, with " voice=uppercase" at times
SPOKEN = re.compile(r" - SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?\{")


class Orca:
    def __init__(self, log):
        self.log = log

    def size(self):
        return os.path.getsize(self.log) if os.path.exists(self.log) else 0

    def said(self, since=0):
        """The speech of the log from the offset since on."""
        with open(self.log, "rb") as f:
            f.seek(since)
            text = f.read().decode("utf-8", "replace")
        return [m.group(1) for m in map(SPOKEN.search, text.splitlines()) if m]

    def await_said(self, since, text, most=10.0):
        """Waits until Orca has said text (since the offset since), then until it is quiet: a busy
        Orca can fall silent in its log for a while before it speaks a change of focus."""
        end = time.monotonic() + most
        while time.monotonic() < end and not any(text in line for line in self.said(since)):
            a.pump(0.1)
        self.settle()

    def settle(self, most=10.0):
        """Waits until Orca has written nothing for 0.4 s: it has handled the last key."""
        end = time.monotonic() + most
        a.pump(0.25)
        last, quiet_since = self.size(), time.monotonic()
        while time.monotonic() < end:
            a.pump(0.1)
            now = self.size()
            if now != last:
                last, quiet_since = now, time.monotonic()
            elif time.monotonic() - quiet_since >= 0.4:
                return


orca = None


def key(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        orca.settle()


def selected_page(dlg):
    """The name of the page shown: Qt marks its tab focused, whether or not the tab bar is."""
    tabs = a.find(dlg, pyatspi.ROLE_PAGE_TAB_LIST)
    for tab in a.page_tabs(tabs) if tabs else []:
        if a.states(tab).contains(pyatspi.STATE_SELECTED) or a.states(tab).contains(pyatspi.STATE_FOCUSED):
            return tab.name
    return ""


def assign(window, t):
    """The steps of one assignment, each with what Orca said of it."""
    steps = []
    mark = orca.size()
    step = lambda title: (steps.append((title, orca.said(mark))), orca.size())[1]
    if not a.to_f1(window):
        return steps
    orca.await_said(mark, "F1")
    mark = step("Tab to the keyboard picture, arrows to F1")
    key("Return")
    dlg = a.wait_for("the key dialog", a.dialog)
    if not dlg:
        return steps
    orca.await_said(mark, t["dialog"])
    mark = step("Return: the key dialog opens")
    for _ in range(8):
        if selected_page(dlg).startswith(t["media"]):
            break
        key("ctrl+Tab")
    if not selected_page(dlg).startswith(t["media"]):
        a.fault(f"key dialog: Ctrl+Tab never showed the page '{t['media']}'")
        return steps
    mark = step(f"Ctrl+Tab to the page '{t['media']}'")
    if not a.choose_in_combo(dlg, t["value"]):
        return steps
    mark = step(f"Tab to the combo box, Home, Down to '{t['value']}'")
    if not a.tab_to(dlg, "OK", lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == t["ok"]):
        return steps
    orca.await_said(mark, t["ok"])
    mark = step("Tab to OK")
    key("Return")
    a.wait_for("the key dialog to close", lambda: a.dialog() is None)
    f1 = a.find(window, pyatspi.ROLE_PUSH_BUTTON, "F1")
    a.wait_for("F1 to say what it does now", lambda: t["value"] in f1.description, timeout=8)
    orca.await_said(mark, f"F1 → {t['value']}")
    mark = step("Return on OK: back on F1")
    # The key tells its new assignment once the keyboard has it, which can be after Orca spoke the
    # focus, and Orca cannot speak the later change (see main); a user hears it on coming back.
    key("Tab")
    key("shift+Tab")
    a.wait_for("the focus on F1 again", lambda: a.focused(window).name == "F1")
    orca.await_said(mark, f"F1 → {t['value']}")
    step("Tab, Shift+Tab: F1 again")
    return steps


def labels(node):
    """The names of the labels that label node: a combo box's own name is its value."""
    return [r.getTarget(i).name for r in node.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(r.getNTargets())]


def lighting(window, t):
    """Tab on to the lighting's Mode combo box and choose the next mode: the steps with what Orca
    said, the mode before and the mode after; None when the combo box was not reached."""
    mark = orca.size()
    mode = lambda n: n.getRole() == pyatspi.ROLE_COMBO_BOX and t["mode"] in labels(n)
    combo = a.tab_to(window, f"the combo box '{t['mode']}'", mode)
    if not combo:
        return None
    value = combo.name  # Qt names a combo box by its current text; Orca names it by its label
    orca.await_said(mark, value)
    steps = [(f"Tab to the lighting's '{t['mode']}'", orca.said(mark))]
    mark = orca.size()
    for name in ("Down", "Up"):  # Up when the keyboard was in the last mode
        key(name)
        end = time.monotonic() + 3
        while combo.name == value and time.monotonic() < end:
            a.pump(0.1)
        if combo.name != value:
            break
    else:
        a.fault(f"the combo box '{t['mode']}' did not change with Down nor Up")
    orca.await_said(mark, combo.name, most=3)
    steps.append((f"{name}: the next mode", orca.said(mark)))
    return steps, value, combo.name


def heard(steps, title_start, *words):
    """Whether one line of the step spoke every word."""
    lines = next((lines for title, lines in steps if title.startswith(title_start)), [])
    return any(all(w in line for w in words) for line in lines)


def main():
    global orca
    started = time.monotonic()
    orca = Orca(sys.argv[1])
    t = TEXTS[sys.argv[2]]
    a.key = key  # the shared steps press their keys here, so that Orca keeps up
    for kind in ("object:state-changed:focused", "focus:"):
        pyatspi.Registry.registerEventListener(a.on_event, kind)
    window = a.wait_for("the main window on the accessibility bus", a.main_window, timeout=30)
    a.wait_for("Orca to speak", lambda: orca.said(), timeout=30)
    if window is None or a.faults:
        print("orca: FAILED:\n  " + "\n  ".join(a.faults))
        return 1
    a.activate(window.name)
    orca.settle()
    steps = assign(window, t)
    result = lighting(window, t) if not a.faults else None
    mode = next_mode = ""
    if result:
        more, mode, next_mode = result
        steps += more

    print(f"orca: what Orca said ({sys.argv[2]}):")
    for title, lines in steps:
        print(f"  [{title}]")
        for line in lines:
            print(f"    {line}")
    checks = [
        ("the key F1 in the picture", "Tab to the keyboard picture", ("F1",)),
        (f"the dialog's name '{t['dialog']}'", "Return: the key dialog", (t["dialog"],)),
        (f"F1's new assignment 'F1 → {t['value']}'", "Tab, Shift+Tab: F1 again", (f"F1 → {t['value']}",)),
        (f"the lighting's '{t['mode']}' and its value '{mode}'", "Tab to the lighting", (t["mode"],), (mode or "?",)),
    ]
    for what, step, *lines in checks:
        if not all(heard(steps, step, *words) for words in lines):
            a.fault(f"Orca did not say {what}")
    # Orca 43 keeps quiet when a Qt 6.4 combo box's value changes under the arrows: it drops a
    # combo box's name change as redundant, and Qt sends a description change without the text,
    # so Orca also misses a key's new assignment told after the focus came back to it.
    # Told here, not failed, so that the day it is spoken shows.
    gaps = [(f"the chosen '{t['value']}' while arrowing in the dialog", "Tab to the combo box", t["value"]),
            (f"'F1 → {t['value']}' as the dialog closed", "Return on OK", f"F1 → {t['value']}"),
            (f"the next mode '{next_mode}'", steps[-1][0], next_mode or "?")]
    for what, step, word in gaps:
        print(f"orca: {'said' if heard(steps, step, word) else 'not said (known)'}: {what}")
    if a.faults:
        print("orca: FAILED:\n  " + "\n  ".join(a.faults))
        return 1
    print(f"orca: passed ({time.monotonic() - started:.0f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
