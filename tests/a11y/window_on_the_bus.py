#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program driven the way a screen reader or a UI automation tool drives it: through the
# accessibility bus (AT-SPI) only, with a keyboard for the keys. It runs under its own X server and
# session bus (on_its_own_display.sh); a simulated meter streams through a pseudo-terminal that
# COM1 is mapped to.
#
#   window_on_the_bus.py PROGRAM SIMULATOR FAMILY
#
# Each wait is bounded and polls the bus, so a loaded machine only makes the run slower.

import os
import subprocess
import sys
import tempfile
import time

import pyatspi

PROGRAM, SIMULATOR, FAMILY = sys.argv[1:4]

# The first frames of the simulator's sweep, as the digits a receiver keeps, with what the meter
# shows: one unit and one decimal point, so MIN and MAX span all of them. The last one then stays
# on the display while the test reads it.
SWEEP_START = {
    "five-digit": [("000002101DA", "00.000"), ("123452101DA", "12.345"), ("399992101DA", "39.999"),
                   ("123452105DA", "-12.345"), ("399992105DA", "-39.999")],
    "segment": [("67DFD7D7D00040", "0.000"), ("605DB1F2700040", "1.234"), ("61FBF3F3F00040", "3.999"),
                ("685DB1F2700040", "-1.234"), ("69FBF3F3F00040", "-3.999")],
}
STEADY_FRAMES = 3000
UNIT = "V"
APP_NAME = os.path.basename(PROGRAM)
WAIT_SECONDS = 30

# Tab's path through the window as the eye reads it; disabled controls are passed by.
READING_ORDER = [
    "COM 1", "COM Connect", "USB Connect", "EXIT",
    "SetMax:", "Upper limit", "SetMin: ", "Lower limit",
    "Repeat", "Sampling Interval", "Sampling interval in seconds",
    "Close Data", "Open old data files", "Save data files", "Print", "Reading log",
    "Fill", "Points per page", "New", "Save", "First", "Previous", "Next", "last", "Graphic Enlarge",
]
# Below the window's edge or behind the chart: they work, but Tab never lands on them.
OUT_OF_SIGHT = ["Connect", "Disconnect", "Exit", "Read", "Clear", "Info", "SetFeature", "USB devices",
                "USB history"]
CONTROL_ROLES = {"push button", "check box", "toggle button", "text", "list", "menu item", "table",
                 "combo box", "radio button"}
UNIT_SHOWN = {"u": "µ", "*": "Ω", "#": "°C", "?": "°F"}

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_for(condition, seconds=WAIT_SECONDS):
    end = time.monotonic() + seconds
    while True:
        try:
            result = condition()
        except Exception:  # the tree changes while it is read
            result = None
        if result or time.monotonic() > end:
            return result
        time.sleep(0.1)


def children(node):
    try:
        return [child for child in node if child is not None]
    except Exception:
        return []


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def is_named(node, name, role):
    try:
        return node.name == name and (role is None or node.getRoleName() == role)
    except Exception:  # gone while the tree was read
        return False


def find(root, name, role=None):
    return next((node for node in walk(root) if is_named(node, name, role)), None)


def named(root, name, role=None):
    node = wait_for(lambda: find(root, name, role))
    if node is None:
        raise AssertionError("no control named %r on the bus" % name)
    return node


def act(node, action):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if action not in names:
        raise AssertionError("%r offers %s, not %s" % (node.name, names, action))
    actions.doAction(names.index(action))


def checked(node):
    return state(node, pyatspi.STATE_CHECKED)


def state(node, which):
    try:
        return node.getState().contains(which)
    except Exception:
        return False


def focused_now(root):
    # A control whose focus goes to an inner one says it has the focus too: the innermost counts.
    nodes = [node for node in walk(root) if state(node, pyatspi.STATE_FOCUSED)]
    return nodes[-1] if nodes else None


def focused(root):
    # While the focus moves, the control it leaves may still say it has it: the same answer twice.
    first = focused_now(root)
    time.sleep(0.2)
    second = focused_now(root)
    return second if first is not None and second is not None and first.name == second.name else None


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def holds_open(pid, device):
    fds = "/proc/%d/fd" % pid
    for fd in os.listdir(fds):
        try:
            if os.readlink(os.path.join(fds, fd)) == device:
                return True
        except OSError:
            pass
    return False


def counts(display):
    return int(display.replace(".", "").replace("L", "0") or 0)


def unit_shown(unit):
    return "".join(UNIT_SHOWN.get(c, c) for c in unit)


def expect_every_control_named(app):
    unnamed = [node.getRoleName() for node in walk(app)
               if node.getRoleName() in CONTROL_ROLES and not node.name
               and state(node, pyatspi.STATE_SHOWING) and state(node, pyatspi.STATE_ENABLED)]
    check(not unnamed, "every control in sight has an accessible name %s" % unnamed)


def expect_reading_order(app, window):
    # The keyboard goes to the window; the first Tab lands on the first control.
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    enabled = [name for name in READING_ORDER
               if state(named(app, name), pyatspi.STATE_ENABLED)]
    seen = []
    for _ in range(len(enabled) + 1):
        before = wait_for(lambda: focused(app), 2)
        before = before.name if before is not None else None
        key("Tab")
        node = wait_for(lambda: (lambda f: f if f is not None and f.name != before else None)(focused(app)), 5)
        seen.append(node.name if node is not None else None)
    # Wherever the focus started, the walk is the reading order, round and back to its start.
    round_trip = seen[:-1]
    start = round_trip.index(enabled[0]) if enabled[0] in round_trip else 0
    walked = round_trip[start:] + round_trip[:start]
    check(walked == enabled and seen[-1] == seen[0], "Tab walks the controls in reading order %s" % walked)
    hidden = [name for name in seen if name in OUT_OF_SIGHT]
    check(not hidden, "Tab never lands out of sight %s" % hidden)


def expect_menu_mnemonic(app):
    key("alt+r")
    menu = wait_for(lambda: next((n for n in walk(app) if n.getRoleName() == "menu item" and n.name == "1000"
                                  and state(n, pyatspi.STATE_SHOWING)), None), 10)
    check(menu is not None, "Alt+R opens the menu \"Record\"")
    key("Escape")
    key("Escape")


def set_limit(app, field, text, box):
    edit = named(app, field)
    edit.queryEditableText().setTextContents(text)
    wait_for(lambda: edit.queryText().getText(0, -1) == text, 10)
    act(named(app, box, "check box"), "Toggle")
    return wait_for(lambda: checked(named(app, box, "check box")), 10)


def expect_limits_drive_the_gauge_marks(app, gauge):
    check(gauge.description == "No alarm limit marked", "no limit marks at start: %r" % gauge.description)
    check(set_limit(app, "Upper limit", "1000", "SetMax:"), "\"SetMax:\" ticks through its action")
    check(wait_for(lambda: gauge.description == "Marked red above 1000", 10),
          "the gauge marks the upper limit: %r" % gauge.description)
    act(named(app, "SetMax:", "check box"), "Toggle")
    check(wait_for(lambda: gauge.description == "No alarm limit marked", 10),
          "clearing \"SetMax:\" takes its mark away: %r" % gauge.description)
    check(set_limit(app, "Lower limit", "-500", "SetMin: "), "\"SetMin:\" ticks through its action")
    check(wait_for(lambda: gauge.description == "Marked red below -500", 10),
          "the gauge marks the lower limit: %r" % gauge.description)


def expect_fill_follows(app):
    box = named(app, "Fill", "check box")
    item = named(app, "Fill", "menu item")
    was = checked(box)
    act(box, "Toggle")
    check(wait_for(lambda: checked(box) != was and checked(item) != was, 10),
          "\"Fill\" toggled through its action changes the chart and its menu item")
    act(box, "Toggle")
    wait_for(lambda: checked(box) == was, 10)


def expect_reading(app, pid, device, gauge):
    com = named(app, "COM Connect", "check box")
    act(com, "Toggle")
    check(wait_for(lambda: checked(com) and holds_open(pid, device)),
          "\"COM Connect\" toggled through its action opens the port")
    values = [display for _, display in SWEEP_START[FAMILY]]

    last = values[-1]
    lcd = named(app, "Minus sign").parent
    check(wait_for(lambda: lcd.name.startswith(last + " ")), "the LCD reads %r: %r" % (last, lcd.name))
    unit = unit_shown(UNIT)
    highest = max(values, key=counts)
    lowest = min(values, key=counts)
    check(wait_for(lambda: find(app, "MAX %s %s" % (highest, unit), "label")),
          "MAX reads with its value and unit: MAX %s %s" % (highest, unit))
    check(wait_for(lambda: find(app, "MIN %s %s" % (lowest, unit), "label")),
          "MIN reads with its value and unit: MIN %s %s" % (lowest, unit))
    check(wait_for(lambda: find(app, "Meter link: frames arriving") is not None
                   and state(find(app, "Meter link: frames arriving"), pyatspi.STATE_SHOWING)),
          "the link icon reads that frames arrive")
    # The last reading lies below the lower limit.
    check(wait_for(lambda: gauge.name.endswith("OL !!"), 10), "the gauge reads its alarm: %r" % gauge.name)

    table = named(app, "Reading log", "table")
    grid = table.queryTable()
    records = wait_for(lambda: grid.nRows if table.description == "%d records" % grid.nRows
                       and grid.getAccessibleAt(grid.nRows - 1, 3).name == last else 0)
    check(bool(records), "the grid tells its records and shows the last reading: %r" % table.description)
    logged = [grid.getAccessibleAt(row, 3).name for row in range(grid.nRows)]
    check(logged == values[len(values) - len(logged):], "the grid reads the readings logged %s" % logged)
    headers = [grid.getRowHeader(row).name for row in range(grid.nRows)]
    check(headers == [str(n) for n in range(1, grid.nRows + 1)], "row headers number the records %s" % headers)
    return table, grid, records


def current_record(grid):
    rows = grid.getSelectedRows()
    return grid.getRowHeader(rows[0]).name if len(rows) == 1 else None


def expect_grid_keys(table, grid, records):
    # UI automation puts the focus on the grid through its frame's action, as Tab does.
    act(table.parent, "SetFocus")
    check(wait_for(lambda: state(table, pyatspi.STATE_FOCUSED), 10), "the grid takes the focus through the bus")
    for keys, record in [("ctrl+Home", "1"), ("Down", "2"), ("ctrl+End", str(records)), ("Up", str(records - 1)),
                         ("Prior", "1"), ("Next", str(records))]:
        key(keys)
        check(wait_for(lambda: current_record(grid) == record, 10),
              "%s moves to record %s: %s" % (keys, record, current_record(grid)))


def records_told(table):
    return int(table.description.split()[0])


def expect_logging_rules(app, table):
    repeat = named(app, "Repeat", "check box")
    sampling = named(app, "Sampling Interval", "check box")
    # The meter repeats its last reading ten times a second: "Repeat" keeps it out of the log.
    before = records_told(table)
    act(repeat, "Toggle")
    check(wait_for(lambda: not checked(repeat) and records_told(table) >= before + 3),
          "\"Repeat\" cleared through its action logs every reading: %s" % table.description)
    act(sampling, "Toggle")
    check(wait_for(lambda: checked(sampling), 10), "\"Sampling Interval\" ticks through its action")
    time.sleep(1)
    start = records_told(table)
    time.sleep(2.5)
    check(records_told(table) <= start + 1, "sampling every 10 s keeps at most one reading in 2.5 s: %d, then %d"
          % (start, records_told(table)))
    act(sampling, "Toggle")
    act(repeat, "Toggle")
    wait_for(lambda: checked(repeat) and not checked(sampling), 10)


def expect_group(app, pid, device):
    com = named(app, "COM Connect", "check box")
    read = named(app, "Read", "check box")
    usb = named(app, "USB Connect", "check box")
    act(read, "Toggle")
    check(wait_for(lambda: checked(read) and not checked(com), 10),
          "\"Read\" down raises \"COM Connect\"")
    check(holds_open(pid, device), "raised by the group, \"COM Connect\" runs no action: the port stays open")
    act(usb, "Toggle")
    # No adapter: the action says so and raises the button again.
    ok = wait_for(lambda: next((n for n in walk(app) if n.name == "OK" and state(n, pyatspi.STATE_SHOWING)), None))
    check(ok is not None and not checked(read), "\"USB Connect\" runs its action and the group raises \"Read\"")
    if ok is not None:
        act(ok, "Press")
    check(wait_for(lambda: not checked(usb), 10), "without an adapter \"USB Connect\" stands up again")
    act(com, "Toggle")
    wait_for(lambda: checked(com), 10)
    act(com, "Toggle")
    check(wait_for(lambda: not checked(com) and not holds_open(pid, device)),
          "\"COM Connect\" raised through its action lets go of the port")
    check(wait_for(lambda: state(find(app, "Meter link: no frames"), pyatspi.STATE_SHOWING), 10),
          "the link icon reads that no frames arrive")
    # The menu's items run their actions through the bus too, and leave the toggle as it was.
    act(named(app, "START", "menu item"), "Press")
    check(wait_for(lambda: holds_open(pid, device)) and not checked(com),
          "\"START\" opens the port and leaves \"COM Connect\" up")
    act(named(app, "STOP", "menu item"), "Press")
    check(wait_for(lambda: not holds_open(pid, device)), "\"STOP\" lets go of the port")


def expect_fixed_centred_window(window):
    def geometry():
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                             check=True).stdout
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    x, y, width, height = geometry()
    check(abs(x + width / 2 - 512) <= 1 and abs(y + height / 2 - 384) <= 1,
          "the window opens centred on the screen at %d,%d" % (x, y))
    subprocess.run(["xdotool", "windowsize", window, "900", "700"], check=True)
    check(wait_for(lambda: geometry()[2:] == (width, height), 10),
          "a resize from outside is undone: %s" % (geometry()[2:],))


def main():
    work = tempfile.mkdtemp(prefix="kx52b-bus-")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               XDG_STATE_HOME=os.path.join(work, "state"))
    frames = os.path.join(work, "frames.txt")
    with open(frames, "w", encoding="ascii") as out:
        digits = [frame for frame, _ in SWEEP_START[FAMILY]]
        out.write("\n".join(digits + digits[-1:] * STEADY_FRAMES) + "\n")
    sim = subprocess.Popen([SIMULATOR, "--family", FAMILY, "--interval", "100", "--frames-file", frames],
                           stdout=subprocess.PIPE, text=True)
    device = sim.stdout.readline().strip()
    env["KX52B_COM1"] = device
    program = subprocess.Popen([PROGRAM], cwd=work, env=env)
    try:
        app = wait_for(lambda: next((a for a in pyatspi.Registry.getDesktop(0)
                                     if a is not None and a.name == APP_NAME and a.childCount > 0), None))
        if app is None:
            raise AssertionError("%s never showed on the accessibility bus" % APP_NAME)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid)],
                                capture_output=True, text=True, check=True).stdout.split()[0]
        gauge = named(app, "Gauge scale").parent

        expect_every_control_named(app)
        expect_fixed_centred_window(window)
        expect_reading_order(app, window)
        expect_menu_mnemonic(app)
        expect_limits_drive_the_gauge_marks(app, gauge)
        expect_fill_follows(app)
        table, grid, records = expect_reading(app, program.pid, device, gauge)
        if check(records >= 3, "enough records to move through: %d" % records):
            expect_grid_keys(table, grid, records)
        expect_logging_rules(app, table)
        expect_group(app, program.pid, device)
    except AssertionError as error:
        check(False, str(error))
    finally:
        program.terminate()
        sim.terminate()
        program.wait(10)
        sim.wait(10)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
