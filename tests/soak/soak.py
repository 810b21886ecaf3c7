#!/usr/bin/env python3
"""Seeded random use of the gallery, written as lumen actions.

Chunk K of seed S is always the same file, so a failing chunk replays:

    tests/soak/soak.py --seed S --chunk K > steps.txt
    build/asan/bin/lumen --headless --actions steps.txt examples/gallery/gallery.xul

A chunk moves, clicks, double-clicks, wheels, presses keys and types over the
whole page, opens the gallery menu (from its button, by accelerator, and with
a right click on an edit) and chooses in it or leaves it, lets timers run,
and calls random methods of random widgets with random arguments. It ends by
closing whatever is open and expecting the page to still answer.
"""
import argparse
import random
import sys

WIDTH, HEIGHT = 800, 582
MENU_BUTTON = (88, 56)  # the gallery's Menu button; its menu opens below it
EDITS = ((424, 724), (305, 505))  # the edits on the first tab page
KEYS = ["Return", "Escape", "Tab", "Space", "Back", "Delete", "Insert", "Up", "Down", "Left", "Right", "Home",
        "End", "PageUp", "PageDown", "F1", "F2", "F10", "A", "Z", "5", "ctrl+A", "ctrl+C", "ctrl+V", "ctrl+X",
        "ctrl+Z", "ctrl+O", "shift+Tab", "shift+Left", "shift+End", "alt+G"]
TEXTS = ["a", "soak", "12345", "-1", "with spaces", "\u00e9t\u00e9", "\u65e5\u672c", "\U0001F600", "x" * 80]

# Defines __soakCall(): one random method of one random widget (found from
# the global, its widgets' children and the prototypes, as the page sees
# them), with random arguments, from a generator seeded for this chunk.
HELPER = (
    "var __soakCall = (function (seed) {"
    " var s = seed >>> 0;"
    " function r(n) { s = (s + 0x6D2B79F5) >>> 0; var t = s; t = Math.imul(t ^ (t >>> 15), t | 1);"
    "  t ^= t + Math.imul(t ^ (t >>> 7), t | 61); return ((t ^ (t >>> 14)) >>> 0) % n; }"
    " function methods(o) { var names = {};"
    "  for (var p = Object.getPrototypeOf(o); p && p !== Object.prototype; p = Object.getPrototypeOf(p))"
    "   Object.getOwnPropertyNames(p).forEach(function (n) { var d = Object.getOwnPropertyDescriptor(p, n);"
    "    if (n !== 'constructor' && d && typeof d.value === 'function') names[n] = 1; });"
    "  return Object.keys(names).sort(); }"
    " var g = this, widgets = [];"
    " (function walk(o, path, depth) { Object.getOwnPropertyNames(o).sort().forEach(function (n) {"
    "  var c; try { c = o[n]; } catch (e) { return; }"
    "  if (!c || typeof c !== 'object' || Array.isArray(c) || methods(c).length === 0) return;"
    "  if (widgets.some(function (w) { return w[1] === c; })) return;"
    "  widgets.push([path + n, c]); if (depth < 8) walk(c, path + n + '.', depth + 1); }); })(g, '', 0);"
    " var args = [0, 1, -1, 2, 3, 100, 65535, '', 'soak', 'x'.repeat(300), '#FF0000', true, false, null, undefined];"
    " return function () { if (!widgets.length) return '';"
    "  var w = widgets[r(widgets.length)], o = w[1], ms = methods(o), m = ms[r(ms.length)], a = [];"
    "  for (var i = r(4); i > 0; --i) a.push(r(5) ? args[r(args.length)] : widgets[r(widgets.length)][1]);"
    "  try { o[m].apply(o, a); } catch (e) {} return w[0] + '.' + m; };"
    "}).call(this, SEED)"
)


def point(rng):
    return rng.randrange(WIDTH), rng.randrange(HEIGHT)


def menu_session(rng, out):
    """Opens the gallery menu one way or another, then chooses or leaves."""
    how = rng.randrange(3)
    if how == 0:
        out.append("click %d %d" % MENU_BUTTON)
    elif how == 1:
        out.append("click %d %d right" % (rng.randrange(*EDITS[0]), rng.randrange(*EDITS[1])))
    else:
        out.append("key ctrl+O")
        return
    for _ in range(rng.randrange(4)):
        out.append("key " + rng.choice(["Down", "Up", "Right", "Left"]))
    end = rng.randrange(4)
    if end == 0:
        out.append("key Return")
    elif end == 1:
        out.append("key Escape")
    elif end == 2:
        out.append("move %d %d" % (rng.randrange(20, 200), rng.randrange(60, 200)))
        out.append("click %d %d" % (rng.randrange(20, 200), rng.randrange(60, 200)))
    else:
        out.append("click %d %d" % point(rng))


def chunk(seed, index, count):
    rng = random.Random(seed * 1000003 + index)
    out = ["# soak seed %d chunk %d" % (seed, index), "eval " + HELPER.replace("SEED", str(rng.randrange(1 << 31)))]
    while len(out) < count:
        kind = rng.randrange(100)
        if kind < 25:
            out.append("move %d %d" % point(rng))
        elif kind < 45:
            out.append("click %d %d%s" % (point(rng) + (" right" if rng.randrange(8) == 0 else "",)))
        elif kind < 50:
            out.append("dblclick %d %d" % point(rng))
        elif kind < 55:
            out.append("wheel %d %d %d" % (point(rng) + (rng.choice([-360, -120, 120, 240]),)))
        elif kind < 65:
            out.append("key " + rng.choice(KEYS))
        elif kind < 72:
            out.append("type " + rng.choice(TEXTS))
        elif kind < 80:
            menu_session(rng, out)
        elif kind < 85:
            out.append("wait %d" % rng.choice([10, 100, 600, 1500]))
        else:
            out.append("eval __soakCall()")
    # Whatever is open closes; the page must still answer.
    out += ["key Escape", "key Escape", "wait 100",
            'eval var __edit = galleryTabsPanel.galleryTabs.galleryText.galleryEdit',
            'expect (__edit.SetText("soak alive"), __edit.GetText() === "soak alive") && clicks >= 0']
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--chunk", type=int, default=0)
    ap.add_argument("--actions", type=int, default=2000, help="actions in the chunk")
    a = ap.parse_args()
    sys.stdout.write(chunk(a.seed, a.chunk, a.actions))


if __name__ == "__main__":
    main()
