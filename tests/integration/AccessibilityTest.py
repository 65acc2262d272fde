#!/usr/bin/python3
"""korvo-demo as a screen reader sees it.

Starts its own X server (Xvfb), a private session bus with the AT-SPI bus
behind it, and korvo-demo with Qt's accessibility bridge on, then walks every
window through AT-SPI as Orca would: names and roles of every focusable
object, actions, slider values and the status line's change events.

    AccessibilityTest.py KORVO_DEMO [--report FILE]

--report writes every window's tree (role, name, states) as Markdown.
Waits are on events or on the state expected, bounded by generous timeouts;
nothing waits for a guessed time.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

DEMO = None
REPORT = None
TIMEOUT = 60.0  # seconds: a failure bound, never a pause

# Roles a focusable control may have, and roles whose name may come from the
# label that points at them (Qt names a combo box by its value on Linux and
# gives its label as a "labelled by" relation, as GTK does).
CONTROL_ROLES = {
    "push button", "toggle button", "check box", "radio button", "slider", "combo box", "list",
    "list item", "tree", "tree table", "table", "table cell", "text", "spin button", "menu item",
    "check menu item", "page tab", "frame", "dialog", "menu", "entry", "password text", "tree item",
    "label",
}
LIST_ROLES = {"tree table", "tree", "table", "list"}
LABELLED_ROLES = {"combo box", "text", "entry", "spin button", "list", "table", "tree table"}


class Session:
    """Xvfb, a session bus, and korvo-demo on both, in a private home."""

    def __init__(self, demo):
        self.home = tempfile.mkdtemp(prefix="korvo-a11y-")
        self.procs = []
        self.xvfb = self._start(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.PIPE)
        self.display = ":" + self.xvfb.stdout.readline().decode().strip()
        env = dict(os.environ)
        for key in list(env):
            if key.startswith(("DBUS_", "AT_SPI", "XDG_", "WAYLAND")):
                del env[key]
        music = os.path.join(self.home, "Music")
        os.makedirs(music)
        env.update({
            "HOME": self.home,
            "DISPLAY": self.display,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_RUNTIME_DIR": self.home,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
            "ASAN_OPTIONS": "detect_leaks=0",
            "GST_REGISTRY_UPDATE": "no",
        })
        self.music = music
        self.env = env
        bus = self._start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                          env=env)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        os.environ.update({k: env[k] for k in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY")})
        self.log = open(os.path.join(self.home, "korvo-demo.log"), "wb")
        self.demo = self._start([demo], env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def log_tail(self):
        self.log.flush()
        with open(self.log.name, "rb") as log:
            return log.read()[-4000:].decode(errors="replace")

    def _start(self, argv, **kwargs):
        proc = subprocess.Popen(argv, **kwargs)
        self.procs.append(proc)
        return proc

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=TIMEOUT)

    def close(self):
        # The bus launcher and registry are the bus's children: ending the
        # bus ends them; each process is stopped by its own id.
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
            if proc.stdout:
                proc.stdout.close()
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)


session = None
Atspi = None
GLib = None


def stopped_from_outside(*_):
    if session:
        session.close()
    os._exit(1)


def setUpModule():
    global session, Atspi, GLib
    # Stopped from outside (ctest's timeout), the processes started here still go.
    signal.signal(signal.SIGTERM, stopped_from_outside)
    session = Session(DEMO)
    # The AT-SPI client finds the bus through the session bus chosen above.
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi as atspi, GLib as glib
    Atspi, GLib = atspi, glib
    Atspi.init()
    Atspi.set_timeout(int(TIMEOUT * 1000), int(TIMEOUT * 1000))


def tearDownModule():
    if session:
        session.close()


# --- waiting -------------------------------------------------------------------


def wait_until(predicate, what, timeout=TIMEOUT):
    """Runs the AT-SPI main loop until predicate() holds (events arrive on it);
    a heartbeat re-checks state that changes without an event."""
    context = GLib.MainContext.default()
    beat = GLib.timeout_add(50, lambda: True)
    deadline = time.monotonic() + timeout
    try:
        while True:
            value = predicate()
            if value:
                return value
            if session and session.demo.poll() is not None:
                raise AssertionError(f"korvo-demo ended ({session.demo.returncode}) while waiting for {what}:\n"
                                     + session.log_tail())
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for " + what)
            context.iteration(True)
    finally:
        GLib.source_remove(beat)


class EventLog:
    """The AT-SPI events of some types, as they arrive."""

    def __init__(self, *types):
        self.events = []
        self.listener = Atspi.EventListener.new(lambda event: self.events.append(event))
        self.types = types
        for kind in types:
            self.listener.register(kind)

    def close(self):
        for kind in self.types:
            self.listener.deregister(kind)

    def wait_for(self, match, what):
        return wait_until(lambda: next((e for e in self.events if match(e)), None), what)


# --- the tree ------------------------------------------------------------------


def fresh(acc):
    acc.clear_cache()
    return acc


def children(acc):
    out = []
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is not None:
            out.append(child)
    return out


def walk(acc):
    yield acc
    for child in children(acc):
        yield from walk(child)


def states(acc):
    return {Atspi.StateType(s).value_nick for s in acc.get_state_set().get_states()}


def labelled_by(acc):
    names = []
    for relation in acc.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                names.append(relation.get_target(i).get_name())
    return [n for n in names if n]


def app():
    def find():
        desktop = Atspi.get_desktop(0)
        for candidate in children(fresh(desktop)):
            if candidate.get_name() == "korvo-demo":
                return candidate
        return None

    return wait_until(find, "korvo-demo on the AT-SPI bus")


def windows():
    return [w for w in children(fresh(app()))]


def window_named(pattern):
    regex = re.compile(pattern)

    def find():
        for window in windows():
            if regex.search(window.get_name() or "") and "showing" in states(window):
                return window
        return None

    try:
        return wait_until(find, "a window named " + pattern)
    except AssertionError:
        shown = [(w.get_role_name(), w.get_name(), sorted(states(w))) for w in windows()]
        raise AssertionError(f"no window named {pattern} among {shown}") from None


def find(root, role, name, timeout=TIMEOUT):
    roles = {role} if isinstance(role, str) else set(role)

    def search():
        for acc in walk(fresh(root)):
            if acc.get_role_name() in roles and (acc.get_name() or "") == name:
                return acc
        return None

    return wait_until(search, f"{role} {name!r}", timeout)


def find_role(root, role, timeout=TIMEOUT):
    return wait_until(lambda: next((a for a in walk(fresh(root)) if a.get_role_name() == role), None),
                      "a " + role, timeout)


def do_action(acc, *names):
    action = acc.get_action_iface()
    assert action is not None, f"{acc.get_name()} has no actions"
    available = [action.get_action_name(i) for i in range(action.get_n_actions())]
    for i, name in enumerate(available):
        if not names or name in names:
            action.do_action(i)
            return name
    raise AssertionError(f"{acc.get_name()}: none of {names} in {available}")


def main_window():
    """The window holding the tuning slider, whatever its title says now."""

    def search():
        for window in windows():
            if "showing" in states(window) and any(
                    c.get_role_name() == "slider" and c.get_name() == "Tuning" for c in children(window)):
                return window
        return None

    return wait_until(search, "the main window")


def main_window_id():
    """The X window of the main window (xdotool finds it by its title)."""
    title = re.escape(fresh(main_window()).get_name())
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"],
                           env=session.env, capture_output=True, text=True, timeout=TIMEOUT).stdout.split()
    assert found, "no X window titled " + title
    return found[0]


# --- the report ----------------------------------------------------------------

report_sections = []


def describe(acc):
    shown = [s for s in ("focusable", "focused", "checkable", "checked", "enabled", "editable", "selected")
             if s in states(acc)]
    extra = []
    if acc.get_description():
        extra.append("description: " + acc.get_description())
    labels = labelled_by(acc)
    if labels:
        extra.append("labelled by: " + ", ".join(labels))
    return acc.get_role_name(), acc.get_name() or "", " ".join(shown), "; ".join(extra)


def record_tree(title, root):
    lines = [f"## {title}", "", "| Role | Name | States | More |", "|---|---|---|---|"]

    def add(acc, depth):
        role, name, shown, extra = describe(acc)
        cell = lambda text: text.replace("|", "\\|").replace("\n", " ")
        lines.append(f"| {'&nbsp;&nbsp;' * depth}{cell(role)} | {cell(name)} | {shown} | {cell(extra)} |")
        # A list's rows are many: the first few show what each reads as.
        kids = children(acc)
        if acc.get_role_name() in ("tree table", "table", "tree", "list") and len(kids) > 12:
            kids = kids[:12]
        for child in kids:
            add(child, depth + 1)

    add(fresh(root), 0)
    report_sections.append("\n".join(lines))


def focusable_problems(root):
    """Every focusable, showing object: a name (or a label pointing at it) and a
    control's role."""
    problems = []
    for acc in walk(fresh(root)):
        st = states(acc)
        if "focusable" not in st or "showing" not in st:
            continue
        role = acc.get_role_name()
        name = acc.get_name() or ""
        if role == "list item" or role == "table cell":
            continue  # the rows of a list: read by their text
        if not name.strip() and not (role in LABELLED_ROLES and labelled_by(acc)):
            problems.append(f"unnamed {role} (parent {acc.get_parent().get_role_name()} "
                            f"{acc.get_parent().get_name()!r})")
        if role not in CONTROL_ROLES:
            problems.append(f"{role} {name!r}: not a control's role")
    return problems


# --- the tests -----------------------------------------------------------------


class MainWindowTest(unittest.TestCase):
    def test_every_control_has_its_name_and_role(self):
        window = main_window()
        self.assertEqual(window.get_role_name(), "frame")
        expected = [
            ("Band", {"push button", "check box", "toggle button"}), ("Seek", {"push button"}),
            ("Record", {"check box", "toggle button"}), ("Schedule", {"check box", "toggle button"}),
            ("Time shift", {"check box", "toggle button"}), ("Equaliser", {"check box", "toggle button"}),
            ("Mute", {"check box", "toggle button"}),
            ("Minimise", {"push button"}), ("Close", {"push button"}), ("Tuning", {"slider"}),
            ("Volume", {"slider"}),
        ]
        controls = {(a.get_name() or ""): a for a in walk(fresh(window)) if "focusable" in states(a)}
        for name, roles in expected:
            with self.subTest(control=name):
                self.assertIn(name, controls)
                self.assertIn(controls[name].get_role_name(), roles)
        # Latches read as check boxes with their state from the start.
        for latch in ("Record", "Time shift", "Equaliser", "Mute", "Schedule"):
            self.assertEqual(controls[latch].get_role_name(), "check box", latch)
        presets = find_role(window, "combo box")
        self.assertIn("Presets", labelled_by(presets))
        self.assertEqual(focusable_problems(window), [])
        record_tree("Main window", window)

    def test_sliders_read_their_values_as_words(self):
        window = main_window()
        tuning = find(window, "slider", "Tuning")
        volume = find(window, "slider", "Volume")
        self.assertRegex(fresh(tuning).get_description(), r"^\d+(\.\d)? (FM|AM)$")
        self.assertRegex(fresh(volume).get_description(), r"^volume \d+ %$")
        self.assertIsNotNone(tuning.get_value_iface())

    def test_tuning_value_text_follows_a_tune(self):
        window = main_window()
        tuning = find(window, "slider", "Tuning")
        before = fresh(tuning).get_description()
        log = EventLog("object:property-change:accessible-description", "object:property-change:accessible-value",
                       "object:value-changed")
        try:
            # A screen reader user moves the needle: the value interface.
            value = tuning.get_value_iface()
            target = value.get_minimum_value() + (value.get_maximum_value() - value.get_minimum_value()) // 2
            if abs(target - value.get_current_value()) < 2:
                target = value.get_minimum_value()
            value.set_current_value(target)
            log.wait_for(lambda e: e.source == tuning, "the tuning slider's change event")
            wait_until(lambda: fresh(tuning).get_description() != before, "the new frequency in words")
            self.assertRegex(tuning.get_description(), r"^\d+(\.\d)? FM$")
            title = wait_until(lambda: fresh(window).get_name(), "the window title")
            frequency = tuning.get_description().split()[0]
            wait_until(lambda: frequency in (fresh(window).get_name() or ""), "the title with " + frequency)
            # And Seek, pressed through its action, moves it again.
            seek = find(window, "push button", "Seek")
            moved = tuning.get_description()
            do_action(seek)
            wait_until(lambda: fresh(tuning).get_description() != moved, "the frequency after a seek")
            del title
        finally:
            log.close()

    def test_record_through_the_action_interface_starts_a_recording(self):
        window = main_window()
        record = find(window, "check box", "Record")
        status = find_role(window, "status bar")
        log = EventLog("object:property-change:accessible-name")
        try:
            do_action(record)
            wait_until(lambda: "checked" in states(fresh(record)), "Record checked")
            log.wait_for(lambda e: e.source == status and "Record" in (fresh(status).get_name() or ""),
                         "the status line announcing the recording")
            wait_until(lambda: any(os.path.getsize(os.path.join(d, f)) > 0
                                   for d, _, files in os.walk(session.music) for f in files),
                       "a recording file with audio in " + session.music)
            do_action(record)
            wait_until(lambda: "checked" not in states(fresh(record)), "Record released")
            log.wait_for(lambda e: e.source == status and "Record" not in (fresh(status).get_name() or ""),
                         "the status line after the recording")
        finally:
            log.close()
        files = [os.path.join(d, f) for d, _, fs in os.walk(session.music) for f in fs]
        self.assertTrue(files)
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                files[0]], capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(probe.returncode, 0, probe.stderr)
        self.assertGreater(float(probe.stdout.strip() or 0), 0.0)

    def test_tab_visits_every_control_in_reading_order(self):
        window = main_window()
        session.xdotool("windowfocus", "--sync", main_window_id())
        log = EventLog("object:state-changed:focused")
        seen = []
        try:
            for _ in range(24):
                count = len(log.events)
                session.xdotool("key", "Tab")
                event = wait_until(lambda: next((e for e in log.events[count:] if e.detail1 == 1), None),
                                   "the focus moving on Tab")
                seen.append(event.source.get_name() or event.source.get_role_name())
        finally:
            log.close()
        # Row by row, left to right: the window buttons, the dial, the
        # buttons beside it pair by pair (the equaliser's once it is enabled),
        # the preset list, mute and volume;
        # the window itself (where the shortcut keys act) is a stop of its
        # own. The preset list is named by its preset and labelled "Presets".
        expected = ["Minimise", "Close", "Tuning", "Band", "Schedule", "Seek", "Equaliser", "Record",
                    "Time shift", "<presets>", "Mute", "Volume"]
        window_name = fresh(window).get_name()
        stops = [n for n in seen if n != window_name]
        stops = ["<presets>" if n not in expected else n for n in stops]
        start = stops.index("Minimise")
        self.assertEqual(stops[start:start + len(expected)], expected, seen)


class PanelsAndDialogsTest(unittest.TestCase):
    def open_docked_panel(self, button_name, title):
        """Latches the main window's button and returns it with the panel it
        shows, every focusable control of which is named."""
        button = find(main_window(), "check box", button_name)
        if "checked" not in states(fresh(button)):
            do_action(button)
        panel = window_named("^" + title + "$")
        self.assertEqual(focusable_problems(panel), [])
        return button, panel

    def test_time_shift_panel(self):
        _, panel = self.open_docked_panel("Time shift", "Time shift")
        slider = find(panel, "slider", "Time shift position")
        wait_until(lambda: re.search(r"live|of|%", fresh(slider).get_description() or ""),
                   "the position in words")
        for name in ("Start of buffer", "Rewind", "Fast forward", "Live"):
            find(panel, "push button", name)
        record_tree("Time-shift panel", panel)

    def test_equaliser_panel(self):
        button, panel = self.open_docked_panel("Equaliser", "Equaliser")
        find(panel, "check box", "On")
        self.assertIn("Preset", labelled_by(find_role(panel, "combo box")))
        for name in ("Preamp", "31 Hz", "1 kHz", "16 kHz"):
            fader = find(panel, "slider", name)
            self.assertRegex(fresh(fader).get_description() or "", r"^[+-]\d+\.\d dB$", name)
        record_tree("Equaliser panel", panel)
        do_action(button)
        wait_until(lambda: not any(w.get_name() == "Equaliser" and "showing" in states(w) for w in windows()),
                   "the panel closing")

    def test_drawers_and_their_rows(self):
        window = main_window()
        do_action(find(window, "check box", "Schedule"))
        drawer = window_named(r"^Schedule$")
        self.assertEqual(focusable_problems(drawer), [])
        find(drawer, "push button", "Add")
        # A new event through the Event Information dialog, to read its row.
        do_action(find(drawer, "push button", "Add"))
        dialog = window_named(r"^Event Information$")
        self.assertEqual(focusable_problems(dialog), [])
        for name in ("Name", "Previous month", "Next month", "Days", "Minute"):
            with self.subTest(field=name):
                self.assertTrue(any(a.get_name() == name for a in walk(fresh(dialog))), name)
        hour = [a for a in walk(fresh(dialog)) if a.get_role_name() == "combo box" and "Time:" in labelled_by(a)]
        self.assertTrue(hour, "the hour list labelled by Time:")
        name_edit = next(a for a in walk(fresh(dialog)) if a.get_role_name() == "text" and a.get_name() == "Name")
        name_edit.get_editable_text_iface().set_text_contents("Morning news")
        record_tree("Event Information dialog", dialog)
        do_action(find(dialog, "push button", "OK"))
        wait_until(lambda: not any(w.get_name() == "Event Information" and "showing" in states(w)
                                   for w in windows()), "the dialog closing")
        listing = find(drawer, LIST_ROLES, "Scheduled events")
        row = wait_until(lambda: next((a for a in walk(fresh(listing)) if (a.get_name() or "").startswith(
            "Morning news, ")), None), "the new row read as one line")
        self.assertGreaterEqual(len(row.get_name().split(", ")), 3, row.get_name())
        record_tree("Schedule drawer", drawer)

        do_action(find(drawer, "check box", "Recorded"))
        recorded = window_named(r"^Recorded$")
        self.assertEqual(focusable_problems(recorded), [])
        names = {a.get_name() for a in walk(fresh(recorded)) if "focusable" in states(a)}
        for name in ("Play", "Pause", "Stop", "Remove", "Scheduled", "Recorded", "Close", "Recorded files"):
            self.assertIn(name, names)
        record_tree("Recorded drawer", recorded)
        do_action(find(recorded, "push button", "Close"))

    def test_context_menu_and_preferences(self):
        window = main_window()
        wid = main_window_id()
        # A right-click on the faceplate, beside the dial.
        session.xdotool("mousemove", "--window", wid, "6", "40", "click", "3")
        menu = find_role(window, "popup menu")
        items = [a.get_name() for a in children(fresh(menu))]
        self.assertEqual(items[:3], ["Preferences", "Toggle Timeshift", "About"])
        record_tree("Right-click menu", menu)
        # Chosen from the keyboard, as Orca's users do: a menu item's action
        # would answer only once the modal dialog it opens has closed.
        log = EventLog("object:state-changed:focused", "object:state-changed:selected")
        try:
            session.xdotool("key", "Down")
            log.wait_for(lambda e: e.detail1 == 1 and e.source.get_name() == "Preferences", "Preferences selected")
        finally:
            log.close()
        session.xdotool("key", "Return")
        dialog = window_named(r"^Korvo Preferences$")
        self.assertEqual(dialog.get_role_name(), "dialog")
        self.assertEqual(focusable_problems(dialog), [])
        names = {a.get_name() for a in walk(fresh(dialog))}
        for name in ("Network Broadcast Port", "Buffer length", "My Music Directory"):
            self.assertIn(name, names)
        self.assertNotIn("TimeShift Settings", {a.get_name() for a in walk(dialog) if a.get_role_name() == "text"})
        labelled = {l for a in walk(dialog) if a.get_role_name() == "combo box" for l in labelled_by(a)}
        for label in ("Color Scheme:", "Audio Quality:", "Format:", "Location:"):
            self.assertIn(label, labelled)
        record_tree("Preferences dialog", dialog)
        do_action(find(dialog, "push button", "Cancel"))
        wait_until(lambda: not any(w.get_name() == "Korvo Preferences" and "showing" in states(w)
                                   for w in windows()), "the dialog closing")


class SmallDialogsTest(unittest.TestCase):
    def choose_from_keyboard(self, name, *keys):
        """Presses keys, waits until `name` is selected or focused, then Return."""
        log = EventLog("object:state-changed:focused", "object:state-changed:selected")
        try:
            for key in keys:
                session.xdotool("key", key)
            log.wait_for(lambda e: e.detail1 == 1 and e.source.get_name() == name, name + " selected")
        finally:
            log.close()
        session.xdotool("key", "Return")

    def close_dialog(self, dialog, title):
        do_action(find(dialog, "push button", "Cancel" if title != "About Korvo" else "OK"))
        wait_until(lambda: not any(w.get_name() == title and "showing" in states(w) for w in windows()),
                   title + " closing")

    def test_about_dialog(self):
        window = main_window()
        session.xdotool("mousemove", "--window", main_window_id(), "6", "40", "click", "3")
        find_role(window, "popup menu")
        # Down from the top: the menu's own entries come first, newer ones after them.
        self.choose_from_keyboard("About", "Down", "Down", "Down")
        dialog = window_named(r"^About Korvo$")
        self.assertEqual(focusable_problems(dialog), [])
        record_tree("About dialog", dialog)
        self.close_dialog(dialog, "About Korvo")


def write_report(path):
    head = ["# Korvo through a screen reader", "",
            "Every window of `korvo-demo` as AT-SPI shows it (role, name, states), written by",
            "`tests/integration/AccessibilityTest.py --report` (`bash scripts/accessibility-report`).", ""]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(head) + "\n" + "\n\n".join(report_sections) + "\n")


if __name__ == "__main__":
    args = sys.argv[1:]
    if "--report" in args:
        i = args.index("--report")
        REPORT = args[i + 1]
        del args[i:i + 2]
    DEMO = args.pop(0)
    program = unittest.main(argv=[sys.argv[0], *args], exit=False, verbosity=2)
    if REPORT:
        write_report(REPORT)
    sys.exit(0 if program.result.wasSuccessful() else 1)
