#!/usr/bin/env python3
"""Fails when a project include crosses a folder edge the tables below do not allow.

Rows are path prefixes of the project tree; the longest matching prefix governs a file, so a folder can carve a
sub-folder (or a single file) out of its parent. A `*` component stands for any one folder name.

A row lists what its files may include:
  "X"     the files governed by row X itself (so "platform" is the interfaces, not the backends beneath them),
  "X/**"  any project path under X.
A file may always include files of its own folder and of its own row.
"""

import argparse
import os
import re
import sys

SCANNED_FOLDERS = ("Lib", "netmodule", "platform", "program", "service", "tools")
# Quoted includes that start with none of these are third-party or system headers and are not ours to judge.
PROJECT_FOLDERS = SCANNED_FOLDERS + ("MediaLib", "update", "tests", "benchmarks")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")

# The subsystems of the program, each a static library. The app row includes every one of them, so a new
# subsystem is one line here.
TONLET_SUBSYSTEMS = {
    "program/Tonlet/core": ("platform", "Lib/util"),
    "program/Tonlet/settings": ("program/Tonlet/core", "platform", "Lib/util"),
    # The catalogue is linked into tools/skingen as well, so it must stand on Lib/util alone.
    "program/Tonlet/skin/catalogue": ("Lib/util",),
    "program/Tonlet/skin": ("program/Tonlet/skin/catalogue", "program/Tonlet/core", "program/Tonlet/settings",
                            "platform", "Lib/util"),
    "program/Tonlet/service": ("program/Tonlet/core", "program/Tonlet/settings", "platform", "Lib/util"),
    "program/Tonlet/login": ("program/Tonlet/core", "program/Tonlet/settings", "program/Tonlet/skin",
                             "program/Tonlet/service", "platform", "Lib/util"),
    "program/Tonlet/player": ("program/Tonlet/core", "program/Tonlet/settings", "program/Tonlet/service",
                              "platform", "Lib/util"),
    # The chat window shows its local pages in the program's browser views.
    "program/Tonlet/chat": ("program/Tonlet/core", "program/Tonlet/settings", "program/Tonlet/skin",
                            "program/Tonlet/service", "program/Tonlet/web", "program/LibQx/Qxclient", "platform",
                            "Lib/chat", "Lib/util"),
    "program/Tonlet/web": ("program/Tonlet/core", "program/Tonlet/settings", "program/Tonlet/skin",
                           "program/Tonlet/service", "platform", "Lib/util"),
    # Popups and advertisements are skinned frames around the program's browser views.
    "program/Tonlet/popups": ("program/Tonlet/core", "program/Tonlet/settings", "program/Tonlet/skin",
                              "program/Tonlet/service", "program/Tonlet/web", "platform", "Lib/util"),
    "program/Tonlet/panels": ("program/Tonlet/core", "program/Tonlet/settings", "program/Tonlet/skin",
                              "program/Tonlet/service", "platform", "Lib/util"),
    "program/Tonlet/viewer": ("program/Tonlet/core", "program/Tonlet/settings", "program/Tonlet/skin",
                              "program/Tonlet/service", "platform", "Lib/util"),
    "program/Tonlet/replay": ("program/Tonlet/core", "program/Tonlet/settings", "program/Tonlet/service",
                              "platform", "Lib/util"),
    "program/Tonlet/preferences": ("program/Tonlet/core", "program/Tonlet/settings", "program/Tonlet/skin",
                                   "program/Tonlet/service", "platform", "Lib/util"),
}

LAYERS = {
    "Lib/util": (),
    "Lib/common": ("Lib/util",),
    "Lib/socket": ("Lib/common", "Lib/util"),
    "Lib/thread": ("Lib/socket", "Lib/common", "Lib/util"),
    "Lib/middle": ("Lib/chat", "Lib/common", "Lib/util", "netmodule/contract"),
    # The chat links' messages, shared by the program's links and the stand-in's chat servers.
    "Lib/chat": ("Lib/common", "Lib/util"),
    # The module's C interface is shared with the program's binding, so it may lean on nothing.
    "netmodule/contract": (),
    "netmodule": ("Lib/**", "netmodule/contract"),
    "platform": ("Lib/util",),
    "platform/headless": ("platform", "Lib/util"),
    "platform/*": ("platform", "Lib/util"),
    "program/LibQx/Qxclient": ("Lib/middle", "Lib/chat", "Lib/common", "Lib/util", "netmodule/contract"),
    **TONLET_SUBSYSTEMS,
    # The program state is defined in one file, which holds objects of the subsystems below the main window.
    "program/Tonlet/core/Globals.cpp": ("program/Tonlet/core", "program/Tonlet/settings", "program/Tonlet/service",
                                        "program/Tonlet/skin", "program/Tonlet/player", "platform", "Lib/util"),
    # The main window knows every subsystem, but reaches the desktop only through the interfaces.
    "program/Tonlet/app": (*TONLET_SUBSYSTEMS, "program/LibQx/Qxclient", "platform", "Lib/**"),
    # The one place that chooses the backends.
    "program/Tonlet/main.cpp": ("program/**", "platform/**", "Lib/**"),
    # The stand-in broadcaster runs its chat servers on the project's own network library.
    "service": ("service/**", "Lib/**"),
    "tools/skingen": ("program/Tonlet/skin/catalogue", "Lib/util"),
    # The generator reads the frames of its loops with the service's own frame reader.
    "tools/streamgen": ("service/Mp3FrameHeader.h", "Lib/util"),
    "service/Mp3FrameHeader.h": (),
}

TOOLKIT_HEADERS = ("gtk/", "gdk/", "gdk-pixbuf/", "glib.h", "glib/", "gio/", "glib-object.h", "gst/", "webkit2/",
                   "libsecret/", "curl/", "pulse/", "X11/", "libsoup/", "JavaScriptCore/", "jsc/")
# Headers that need a display; the generators and the stand-in service run on machines without one.
DESKTOP_HEADERS = ("gtk/", "gdk/", "webkit2/")
NON_DESKTOP_HEADERS = tuple(h for h in TOOLKIT_HEADERS if h not in DESKTOP_HEADERS)

# Which toolkit headers a folder may include; the longest matching prefix governs, as for LAYERS.
TOOLKIT_ALLOWED = {
    "platform/*": TOOLKIT_HEADERS,
    # The fakes stand in for the toolkits so tests and the core-only build need none.
    "platform/headless": (),
    # The window plexer runs as a source of the user-interface thread's GLib loop.
    "Lib/socket": ("glib.h",),
    "service": NON_DESKTOP_HEADERS,
    "tools": NON_DESKTOP_HEADERS,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def _parts(path):
    return [p for p in path.split("/") if p]


def _matches(pattern, parts):
    pattern_parts = _parts(pattern)
    if len(pattern_parts) > len(parts):
        return False
    # A wildcard names a folder, never the file itself: platform/Window.h is an interface, not a backend.
    return all(p == q or (p == "*" and i < len(parts) - 1)
               for i, (p, q) in enumerate(zip(pattern_parts, parts)))


def governing(table, path):
    """The row of `table` that governs `path` and the concrete prefix it matched, or (None, None)."""
    parts = _parts(path)
    candidates = [p for p in table if _matches(p, parts)]
    if not candidates:
        return None, None
    # A literal component outranks a wildcard at the same depth (platform/headless over platform/*).
    row = max(candidates, key=lambda p: (len(_parts(p)), -_parts(p).count("*")))
    return row, "/".join(parts[:len(_parts(row))])


def table_problems(layers):
    """Targets that name no row: a typo there would silently forbid, or a stale name silently allow nothing."""
    problems = []
    for row, targets in layers.items():
        for target in targets:
            if not target.endswith("/**") and target not in layers:
                problems.append(f"row {row} names {target}, which is no row")
    return problems


def _is_toolkit(header, prefixes):
    return any(header.startswith(p) if p.endswith("/") else header == p for p in prefixes)


def _allows(target, included, layers):
    if target.endswith("/**"):
        base = _parts(target[:-3])
        return _parts(included)[:len(base)] == base
    return governing(layers, included)[0] == target


def check_file(rel_path, text, layers=LAYERS, toolkit_allowed=TOOLKIT_ALLOWED):
    """Violations of one file, given its path relative to the project root with forward slashes."""
    folder = os.path.dirname(rel_path)
    row, unit = governing(layers, rel_path)
    if row is None:
        return [f"{rel_path}: no layering row for {folder}"]
    toolkit_row, _ = governing(toolkit_allowed, rel_path)
    toolkit_ok = toolkit_allowed[toolkit_row] if toolkit_row else ()
    violations = []
    for number, line in enumerate(text.splitlines(), start=1):
        found = INCLUDE.match(line)
        if not found:
            continue
        quote, included = found.groups()
        if quote == "<":
            if _is_toolkit(included, TOOLKIT_HEADERS) and not _is_toolkit(included, toolkit_ok):
                where = f"toolkit row {toolkit_row}" if toolkit_row else "toolkit headers belong in platform/<backend>"
                violations.append(f"{rel_path}:{number}: {folder} may not include <{included}> [{where}]")
            continue
        included_parts = _parts(included)
        if not included_parts or included_parts[0] not in PROJECT_FOLDERS:
            continue
        if os.path.dirname(included) == folder or governing(layers, included)[1] == unit:
            continue
        if not any(_allows(t, included, layers) for t in layers[row]):
            violations.append(f"{rel_path}:{number}: {folder} may not include {included} [row {row}]")
    return violations


def source_files(root):
    for top in SCANNED_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def check_tree(root, layers=LAYERS, toolkit_allowed=TOOLKIT_ALLOWED):
    problems = table_problems(layers)
    if problems:
        raise ValueError("; ".join(problems))
    violations = []
    for rel_path in source_files(root):
        with open(os.path.join(root, rel_path), encoding="utf-8", errors="replace") as f:
            violations.extend(check_file(rel_path, f.read(), layers, toolkit_allowed))
    return violations


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."),
                        help="the project root (default: two folders above this script)")
    args = parser.parse_args(argv)
    violations = check_tree(os.path.abspath(args.root))
    for v in violations:
        print(v)
    if violations:
        print(f"{len(violations)} layering violation(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
