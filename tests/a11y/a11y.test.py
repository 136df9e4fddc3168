#!/usr/bin/python3
"""Drives Kardia through the accessibility tree (AT-SPI), as a screen reader
user would: sign in with the mailed code, Browse, a tag, an item, Add to
Practice, Type to completion with the line on how it went, and a pasted list
imported from the user menu. Every control
is found by its accessible name (and role); on every screen it passes, a
focusable control without a name fails the test, named by its role and its
parents.

    a11y.test.py KARDIA KARDIA_SERVER

Run it through run.sh, which provides the display and the buses.
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import pyatspi

EMAIL = "a11y@example.org"
TAG = "Faith"
ITEM = "Hebrews 11:1"
TIMEOUT = 60


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=TIMEOUT):
    """Polls condition until it gives a true value, which it returns."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except Exception:  # a node that went away while being read
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


class Process:
    """A child process whose output is kept for the failure report."""

    def __init__(self, name, args, env=None):
        self.name = name
        self.lines = []
        self.process = subprocess.Popen(args, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, errors="replace")
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def output(self):
        return "\n".join(f"[{self.name}] {line}" for line in self.lines)


class Server(Process):
    """The real kardia-server on a free loopback port with its own data."""

    def __init__(self, binary, data):
        self.data = Path(data)
        super().__init__("server", [binary, "--listen", "127.0.0.1:0", "--data", str(data)])
        found = wait_for("the server to listen", lambda: self._url(), timeout=30)
        self.url = found

    def _url(self):
        if self.process.poll() is not None:
            raise SystemExit("kardia-server ended:\n" + self.output())
        for line in self.lines:
            match = re.search(r"listening on (http://127\.0\.0\.1:\d+/)", line)
            if match:
                return match.group(1)
        return None

    def latest_code(self, email):
        outbox = self.data / "outbox"
        if not outbox.is_dir():
            return None
        for path in sorted(outbox.glob("*.eml"), reverse=True):
            message = path.read_text(errors="replace")
            if not message.startswith(f"To: {email}\n"):
                continue
            match = re.search(r"^X-Kardia-Code: (\d{4})$", message, re.MULTILINE)
            if match:
                return match.group(1)
        return None


# The tree -------------------------------------------------------------------

def states(node):
    return node.getState()


def walk(node, chain=()):
    """Every node under node, with its parents from the top down. Qt 6.4
    marks no node of a Qt Quick window visible or showing, and keeps hidden
    items in the tree: the pages under the top one are walked too."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child, chain
        yield from walk(child, chain + (child,))


def settled(read, attempts=10):
    """read() on a tree that may change under it: a page that closes while it
    is walked takes its nodes with it, so the walk is tried again."""
    for attempt in range(attempts):
        try:
            return read()
        except Exception:
            if attempt == attempts - 1:
                raise
            time.sleep(0.2)


# Qt 6.4 calls every label and scroll bar focusable, though neither ever takes
# the keyboard focus: a label is named by its own text, and a scroll bar is
# read by its value.
NOT_CONTROLS = {pyatspi.ROLE_LABEL, pyatspi.ROLE_SCROLL_BAR}


def describe(node):
    return f"{node.getRoleName()} {node.name!r}"


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "kardia":
            return app
    return None


class Tree:
    def __init__(self):
        self.app = wait_for("kardia in the accessibility tree", application)

    def find(self, name, role):
        """The last node with that name and role: the topmost page's."""
        found = [node for node, _ in walk(self.app) if node.name == name and node.getRole() == role]
        return found[-1] if found else None

    def wait(self, name, role, timeout=TIMEOUT):
        return wait_for(f"{role_name(role)} {name!r}", lambda: self.find(name, role), timeout)

    def unnamed_focusable(self):
        """Focusable controls without a name, each with its parents."""
        found = []
        for node, chain in walk(self.app):
            if (states(node).contains(pyatspi.STATE_FOCUSABLE) and not node.name.strip()
                    and node.getRole() not in NOT_CONTROLS):
                parents = " < ".join(describe(parent) for parent in reversed(chain))
                found.append(f"{describe(node)} in {parents}")
        return found

    def dump(self):
        lines = []
        for node, chain in walk(self.app):
            marks = "focusable" if states(node).contains(pyatspi.STATE_FOCUSABLE) else ""
            lines.append(f"{'  ' * len(chain)}{describe(node)} {marks}")
        return "\n".join(lines)


def role_name(role):
    return str(role).removeprefix("ROLE_").replace("_", " ").lower()


# Acting ---------------------------------------------------------------------

def do_action(node, name):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if name not in names:
        raise Failure(f"{describe(node)} has no {name} action (only {names})")
    action.doAction(names.index(name))


def press(node, what, outcome):
    """The node's press action, as a screen reader's activate command; then
    waits for what it should bring. Qt 6.4 carries out no press action on its
    buttons by itself: the application's controls each handle it."""
    do_action(node, "press")
    return wait_for(what, outcome)


def focus(node):
    # Qt 6.4 offers no component interface (grabFocus); its SetFocus action
    # does the same.
    do_action(node, "setfocus")
    wait_for(f"the focus on {describe(node)}", lambda: states(node).contains(pyatspi.STATE_FOCUSED))


class Keyboard:
    """Keystrokes into the application's window on the test's own display:
    XTEST through xdotool, as a keyboard gives them. The registry daemon's
    key synthesis is not used: under load it fails ("Keystring synthesis
    failure"), and Qt 6.4 offers no editable-text interface to set a field's
    text through the tree."""

    def __init__(self, pid):
        self.window = wait_for("the application's window", lambda: self._window(pid))
        # No window manager runs: the input focus is given to the window.
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=True, timeout=30)

    @staticmethod
    def _window(pid):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True, timeout=30).stdout.split()
        return found[-1] if found else None

    def type(self, node, text):
        if not states(node).contains(pyatspi.STATE_FOCUSED):
            focus(node)
        subprocess.run(["xdotool", "type", "--delay", "10", "--", text], check=True, timeout=60)


def text_of(node):
    return node.queryText().getText(0, -1)


def normalize(word):
    """What the type screen compares: lower-case letters and digits."""
    return "".join(c for c in word.lower() if c.isascii() and c.isalnum())


# The journey ----------------------------------------------------------------

class Journey:
    def __init__(self, tree, keyboard, server):
        self.tree = tree
        self.keyboard = keyboard
        self.server = server
        self.unnamed = []
        self.timings = []
        self.started = time.monotonic()

    def control(self, name, role):
        return self.tree.wait(name, role)

    def page(self, title):
        """A condition: the page with this title shows. Qt 6.4 gives a page
        the role of a page tab, whatever the view asks for."""
        return lambda: self.tree.find(title, pyatspi.ROLE_PAGE_TAB)

    def shows(self, name, role):
        return lambda: self.tree.find(name, role)

    def check(self, screen):
        """Every focusable control on the screen has a name."""
        for problem in settled(self.tree.unnamed_focusable):
            if problem not in self.unnamed:
                self.unnamed.append(problem)
                print(f"UNNAMED on {screen}: {problem}", flush=True)
        self.timings.append((screen, time.monotonic() - self.started))

    def sign_in(self):
        wait_for("the sign-in page", self.page("Login"))
        self.check("sign-in")
        self.keyboard.type(self.control("Email", pyatspi.ROLE_TEXT), EMAIL)
        press(self.control("Continue", pyatspi.ROLE_PUSH_BUTTON), "the code page", self.page("Enter Code"))
        self.check("code")
        code = wait_for("the code in the outbox", lambda: self.server.latest_code(EMAIL))
        # Four digits submit the code by themselves.
        self.keyboard.type(self.control("Code", pyatspi.ROLE_TEXT), code)
        wait_for("the practice list", self.page("Practicing"))
        self.check("practice list")

    def add_item_from_library(self):
        # The tabs and the pages are both page tabs; the root page is named
        # after the application.
        press(self.control("Browse", pyatspi.ROLE_PAGE_TAB), "the Browse tab", self.shows(TAG, pyatspi.ROLE_PUSH_BUTTON))
        self.check("browse")
        press(self.control(TAG, pyatspi.ROLE_PUSH_BUTTON), "the tag's items", self.shows(ITEM, pyatspi.ROLE_LIST_ITEM))
        self.check("tag")
        press(self.control(ITEM, pyatspi.ROLE_LIST_ITEM), "the item",
              self.shows("Add to Practice", pyatspi.ROLE_PUSH_BUTTON))
        self.check("item")
        passage = self.passage()
        # The mode choice bears the item's title too; its modes tell it apart.
        press(self.control("Add to Practice", pyatspi.ROLE_PUSH_BUTTON), "the mode choice",
              self.shows("Type", pyatspi.ROLE_LIST_ITEM))
        self.check("mode choice")
        return passage

    def passage(self):
        """The item's text: the item screen's one focusable panel, the
        scrolling text named by the text itself."""
        def text():
            for node, _ in walk(self.tree.app):
                if node.getRole() == pyatspi.ROLE_PANEL and states(node).contains(pyatspi.STATE_FOCUSABLE):
                    return node.name
            return None
        return wait_for("the item's text", text)

    def type_to_completion(self, passage):
        # The field is named after the mode.
        field = press(self.control("Type", pyatspi.ROLE_LIST_ITEM), "the type field",
                      self.shows("Type", pyatspi.ROLE_TEXT))
        self.check("type")
        # Each word but its last letter, which the field must show as
        # accepted (so every earlier word was taken), then the last letter,
        # which takes the word and empties the field.
        for word in passage.split():
            typed = normalize(word)
            if not typed:
                raise Failure(f"{word!r} cannot be typed")
            if len(typed) > 1:
                self.keyboard.type(field, typed[:-1])
                wait_for(f"{typed[:-1]!r} in the field", lambda: text_of(field) == typed[:-1], timeout=15)
            self.keyboard.type(field, typed[-1])
        completed = self.control("Completed", pyatspi.ROLE_PUSH_BUTTON)
        wait_for("Completed to be enabled", lambda: states(completed).contains(pyatspi.STATE_ENABLED), timeout=15)
        # The line on how it went, read out by its own text.
        words = sum(1 for word in passage.split() if normalize(word))
        wait_for("the outcome line", lambda: any(
            node.getRole() == pyatspi.ROLE_LABEL and node.name.endswith(f" of {words} words from memory")
            for node, _ in walk(self.tree.app)))
        self.check("type completed")
        press(completed, "the type screen to close", lambda: not self.tree.find("Type", pyatspi.ROLE_TEXT))

    def import_pasted_list(self):
        press(self.control("User menu", pyatspi.ROLE_PUSH_BUTTON), "the user menu",
              self.shows("Import…", pyatspi.ROLE_MENU_ITEM))
        press(self.control("Import…", pyatspi.ROLE_MENU_ITEM), "the import page", self.page("Import"))
        self.check("import")
        self.keyboard.type(self.control("List to paste", pyatspi.ROLE_TEXT), "Ps 23")
        # Each line of the preview is named by what it becomes.
        press(self.control("Read the pasted list", pyatspi.ROLE_PUSH_BUTTON), "the preview",
              self.shows("line 1: Psalms 23 (KJV)", pyatspi.ROLE_LIST_ITEM))
        self.check("import preview")
        press(self.control("Add 1 item", pyatspi.ROLE_PUSH_BUTTON), "the line added",
              self.shows("line 1: Psalms 23 (KJV), added", pyatspi.ROLE_LIST_ITEM))
        self.check("import added")


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    kardia, kardia_server = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="kardia-a11y-") as temp:
        temp = Path(temp)
        server = Server(kardia_server, temp / "server")
        env = dict(os.environ,
                   KARDIA_API_URL=server.url,
                   XDG_DATA_HOME=str(temp / "data"),
                   XDG_CONFIG_HOME=str(temp / "config"),
                   QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        app = Process("kardia", [kardia], env)
        journey = None
        try:
            tree = Tree()
            journey = Journey(tree, Keyboard(app.process.pid), server)
            journey.sign_in()
            passage = journey.add_item_from_library()
            journey.type_to_completion(passage)
            journey.import_pasted_list()
        except Exception as error:
            print(f"FAIL: {error}")
            if journey is not None:
                print("The tree as it stands:\n" + settled(journey.tree.dump))
            print(app.output())
            print(server.output())
            return 1
        finally:
            app.stop()
            server.stop()
        for title, seconds in journey.timings:
            print(f"{seconds:6.1f} s  {title}")
        if journey.unnamed:
            print(f"FAIL: {len(journey.unnamed)} focusable control(s) without a name:")
            for problem in journey.unnamed:
                print("  " + problem)
            return 1
        print("PASS")
        return 0


if __name__ == "__main__":
    status = main()
    # The accessibility library's threads may still be talking to a bus that
    # is going away; the result is known, so the interpreter's own teardown
    # is skipped rather than allowed to change it.
    sys.stdout.flush()
    os._exit(status)
