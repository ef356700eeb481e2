#!/usr/bin/python3
# Reads the program's window over the AT-SPI bus as a screen reader does.
#
#   atspi_reader.py SHEET1 SHEET2
#
# SHEET1 and SHEET2 are two sheets as Copy puts them on the clipboard: the one
# on show at start and the one the next Surge rolls.  The reader
#   1. finds the application "quillovar" on the bus and checks its buttons:
#      "Surge", "Dweomer", "Copy" (described as "Copy") and "Exit";
#   2. finds the four value lines through the captions that label them and
#      reads their text: SHEET1;
#   3. prints "ready", listens while the caller rolls the next surge, and
#      checks that every line that changed was announced with its new text
#      (text-changed:insert and an accessible-name change), and that the
#      lines now read SHEET2.
# It prints what it found and exits non-zero at the first thing that is not
# so.  Run it with Debian's own python3: it holds gi's Atspi.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

CAPTIONS = ("Target", "Duration", "Special", "Effect")
BUTTONS = {"Surge": None, "Dweomer": None, "Copy": "Copy", "Exit": None}


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def shown(text):
    """The text a label shows for a caption: access-key marks out, CR LF as LF."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "&":
            if i + 1 < len(text) and text[i + 1] == "&":
                out.append("&")
                i += 1
        elif not (c == "\r" and text[i + 1:i + 2] == "\n"):
            out.append(c)
        i += 1
    return "".join(out)


def read_sheet(path):
    """The four values of a copied sheet (CR LF lines; Special may span lines)."""
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    values, rest = {}, text
    for name, following in zip(CAPTIONS, CAPTIONS[1:] + (None,)):
        head = name + ": "
        if not rest.startswith(head):
            fail("%s: no %r where expected" % (path, head))
        rest = rest[len(head):]
        end = rest.index("\r\n" + following + ": ") if following else len(rest) - 2
        values[name] = shown(rest[:end])
        rest = rest[end + 2:]
    return values


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def find_app(name, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                # The window shows up a moment after the application.
                if app.get_child_count() > 0:
                    return app
        time.sleep(0.2)
    fail("no application %r on the AT-SPI bus within %d s" % (name, seconds))


def text_of(node):
    if "Text" not in node.get_interfaces():
        return None
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def lines_of(app):
    """The value lines, found through their captions' label relation."""
    captions = {}
    lines = {}
    for node in walk(app):
        if node.get_role() != Atspi.Role.LABEL:
            continue
        for rel in node.get_relation_set():
            if rel.get_relation_type() != Atspi.RelationType.LABELLED_BY:
                continue
            for k in range(rel.get_n_targets()):
                caption = rel.get_target(k).get_name()
                if caption.endswith(":") and caption[:-1] in CAPTIONS:
                    captions[caption[:-1]] = rel.get_target(k)
                    lines[caption[:-1]] = node
    return lines, captions


def check_buttons(app):
    found = {}
    for node in walk(app):
        if node.get_role() == Atspi.Role.PUSH_BUTTON:
            found[node.get_name()] = node
    named = 0
    for name, description in BUTTONS.items():
        node = found.get(name)
        if node is None:
            print("button %r: missing (buttons: %s)" % (name, sorted(found)))
            continue
        if description is not None and node.get_description() != description:
            print("button %r: described as %r, not %r" % (name, node.get_description(), description))
            continue
        if "Action" not in node.get_interfaces() or Atspi.Action.get_n_actions(node) < 1:
            print("button %r: no action" % name)
            continue
        named += 1
    unnamed = [n for n in found if not n or "&" in n]
    print("buttons named: %d of %d" % (named, len(BUTTONS)), flush=True)
    if named != len(BUTTONS) or unnamed:
        fail("buttons: %s" % sorted(found))


def check_lines(app, want, when):
    lines, captions = lines_of(app)
    readable = 0
    for name in CAPTIONS:
        node = lines.get(name)
        if node is None:
            print("%s line: no label is labelled by the caption %r" % (name, name + ":"))
            continue
        got = text_of(node)
        if got != want[name]:
            print("%s line: reads %r, not %r" % (name, got, want[name]))
            continue
        # The caption names the line it labels, too.
        back = [captions[name].get_relation_set()[i] for i in range(len(captions[name].get_relation_set()))]
        if not any(r.get_relation_type() == Atspi.RelationType.LABEL_FOR for r in back):
            print("%s caption: labels nothing" % name)
            continue
        readable += 1
    print("lines readable %s: %d of %d" % (when, readable, len(CAPTIONS)), flush=True)
    if readable != len(CAPTIONS):
        fail("the value lines cannot all be read %s" % when)
    return lines


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: atspi_reader.py SHEET1 SHEET2")
    first, second = read_sheet(argv[1]), read_sheet(argv[2])
    app = find_app("quillovar", 30)
    check_buttons(app)
    lines = check_lines(app, first, "at start")

    changed = [n for n in CAPTIONS if first[n] != second[n]]
    if not changed:
        fail("the two sheets are alike: nothing to announce")
    heard_text = {n: [] for n in CAPTIONS}
    heard_name = {n: 0 for n in CAPTIONS}
    # The lines are children of the window: their place there tells them apart.
    places = {node.get_index_in_parent(): name for name, node in lines.items()}

    def which(source):
        try:
            if source is None or source.get_role() != Atspi.Role.LABEL:
                return None
            return places.get(source.get_index_in_parent())
        except GLib.Error:
            return None

    loop = GLib.MainLoop()

    def done():
        return all(heard_text[n] and heard_name[n] for n in changed)

    def on_event(event):
        name = which(event.source)
        if name is None:
            return
        if event.type.startswith("object:text-changed:insert"):
            heard_text[name].append(event.any_data)
        elif event.type.startswith("object:property-change:accessible-name"):
            heard_name[name] += 1
        if done():
            loop.quit()

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:text-changed:insert")
    listener.register("object:property-change:accessible-name")
    # Give the program a moment to learn that someone listens.
    GLib.timeout_add(2000, lambda: (print("ready", flush=True), False)[1])
    GLib.timeout_add_seconds(30, loop.quit)
    loop.run()

    for name in changed:
        if second[name] not in heard_text[name]:
            fail("%s line: no text-changed:insert with its new text (heard %r)" % (name, heard_text[name]))
        if not heard_name[name]:
            fail("%s line: its name change was not announced" % name)
    print("changes announced: %d of %d" % (len(changed), len(changed)), flush=True)
    check_lines(app, second, "after Surge")


if __name__ == "__main__":
    main(sys.argv)
