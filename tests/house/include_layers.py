#!/usr/bin/env python3
"""No include runs back up, and no two units include each other.

    include_layers.py SOURCE-DIR

The core's folders stand in the order random, tables, surge, list, then
check, import and run side by side; a file includes headers of its own
folder or of folders below it.  The command line and the page stand on the
core, sound stands alone, and the window stands on all of them.  Inside the
window the files keep the order of APP_LAYERS.  A unit is a header with its
sources (FrmMain*.cpp are TMain's); no chain of includes leads from a unit
back to itself.
"""
import re
import sys
from pathlib import Path

CORE = ["random", "tables", "surge", "list", "check", "import", "run"]
CORE_RANK = {"random": 0, "tables": 1, "surge": 2, "list": 3, "check": 4, "import": 4, "run": 4}
EDITIONS = {
    "sound": set(),
    "cli": {f"core/{name}" for name in CORE},
    "web": {f"core/{name}" for name in CORE},
    "app": {f"core/{name}" for name in CORE} | {"cli", "sound"},
}
APP_LAYERS = ["Controls", "Placement", "Platform", "Signals", "Accessibility", "History", "FrmMain", "Window", "main"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folders():
    for name in CORE:
        yield f"core/{name}"
    yield from EDITIONS


def allowed(folder):
    if folder.startswith("core/"):
        rank = CORE_RANK[folder[5:]]
        return {f"core/{name}" for name in CORE if CORE_RANK[name] < rank}
    return EDITIONS[folder]


def main(root):
    root = Path(root)
    files = []
    for folder in folders():
        files += sorted(p for p in (root / folder).glob("*") if p.suffix in (".h", ".cpp"))
    headers = {}
    failures = []
    for path in files:
        if path.suffix == ".h":
            if path.name in headers:
                failures.append(f"{path.relative_to(root)} and {headers[path.name].relative_to(root)} share a name")
            headers[path.name] = path

    def folder_of(path):
        return str(path.parent.relative_to(root))

    def unit(path):
        stem = path.stem
        if folder_of(path) == "app" and stem.startswith("FrmMain"):
            stem = "FrmMain"
        return f"{folder_of(path)}/{stem}"

    edges = {}
    for path in files:
        here = folder_of(path)
        for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            header = headers.get(Path(name).name)
            if header is None:
                continue  # the system's, Qt's or a generated one
            there = folder_of(header)
            shown = f"{path.relative_to(root)} includes {header.relative_to(root)}"
            if there != here and there not in allowed(here):
                failures.append(f"{shown}, which does not stand below it")
            if here == there == "app":
                own, below = unit(path).split("/")[1], unit(header).split("/")[1]
                if own not in APP_LAYERS or below not in APP_LAYERS:
                    failures.append(f"{path.relative_to(root)} has no place in the window's layers")
                elif own != below and APP_LAYERS.index(below) >= APP_LAYERS.index(own):
                    failures.append(f"{shown}, which stands above it in the window")
            if unit(path) != unit(header):
                edges.setdefault(unit(path), set()).add(unit(header))

    # A cycle of units, found by a depth-first walk.
    state, stack = {}, []

    def walk(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                failures.append("a cycle of includes: " + " -> ".join(stack[stack.index(nxt):] + [nxt]))
            elif nxt not in state:
                walk(nxt)
        stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            walk(node)

    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print("no include runs back up, and no two units include each other")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
