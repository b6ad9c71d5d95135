#!/usr/bin/env python3
"""Fails when an include crosses the layering that the link lines and the README state.

    scripts/check-layering.py BUILD/layering.txt

The build writes layering.txt (cmake/Layering.cmake): each target of ours, its
sources, what it links and what it passes on. Every library puts the root on the
include path, so any header can be named anywhere and still compile; this check
holds each file to what its target may use:

1. A file compiled into a target (its sources and every header of ours they
   include, followed through) may include a header of library L only if the
   target is L, links L, or links a library that passes L on (PUBLIC or
   INTERFACE, as CMake passes on what a library's users need). So a library
   whose public header names another must link it PUBLIC, and a PRIVATE link
   keeps the other out of its users' reach.
2. L/internal/ is L's own: only L's files include it, and the tests,
   benchmarks and fuzz targets, which look inside. A public header of L
   includes no internal/ header, its own included, or its users would.
3. The README's Layout gives each folder a line ending "Uses: ...": it names
   every library of ours that the folder's files include (all of them, whether
   or not this build compiles them), and none that they neither include nor link (a line "Uses: what each tests" leaves it to rule 1).

Each fault is one line, FILE:LINE: what, and the exit status is 1.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY", "MODULE_LIBRARY"}
# What may look inside a library's internal/ folder besides the library itself.
INSPECTORS = ("tests/", "bench/", "fuzz/")


class Target:
    def __init__(self, name, kind, folder):
        self.name, self.kind, self.folder = name, kind, folder
        self.sources, self.links, self.passes = [], [], []


def cmake_list(text):
    return [item for item in text.split(";") if item]


def read_graph(path):
    targets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "target":
                targets[fields[1]] = Target(fields[1], fields[2], fields[3])
                continue
            target = targets[fields[1]]
            items = cmake_list(fields[2]) if len(fields) > 2 else []
            if fields[0] == "sources":
                target.sources = items
            elif fields[0] == "links":
                target.links = items
            elif fields[0] == "passes":
                # A static library's PRIVATE links are kept for the linker as $<LINK_ONLY:...>.
                target.passes = [item for item in items if not item.startswith("$<LINK_ONLY:")]
    return targets


def reach(targets, target):
    """The libraries a target may include: itself, what it links, and what those pass on, on and on."""
    found = {target.name}
    stack = [name for name in target.links if name in targets]
    while stack:
        name = stack.pop()
        if name in found:
            continue
        found.add(name)
        stack.extend(passed for passed in targets[name].passes if passed in targets)
    return found


def owners(targets):
    """Each library's folder (relative, with a slash) to its name; the deepest folder owns a file."""
    return {t.folder + "/": t.name for t in targets.values() if t.kind in LIBRARY_TYPES and t.folder}


def owner_of(folders, path):
    best = None
    for folder, name in folders.items():
        if path.startswith(folder) and (best is None or len(folder) > len(best[0])):
            best = (folder, name)
    return best


def includes_of(path, cache={}):
    """The quoted includes of a file: (line number, written name, resolved path relative to the root or None)."""
    if path not in cache:
        found = []
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                resolved = None
                for candidate in (name, os.path.join(os.path.dirname(path), name)):
                    if os.path.isfile(os.path.join(ROOT, candidate)):
                        resolved = os.path.normpath(candidate)
                        break
                found.append((number, name, resolved))
        cache[path] = found
    return cache[path]


def files_of(target):
    """The target's sources in the tree and every header of ours they include, followed through."""
    seen, stack = set(), []
    for source in target.sources:
        path = source if os.path.isabs(source) else os.path.join(ROOT, target.folder, source)
        path = os.path.relpath(os.path.normpath(path), ROOT)
        if not path.startswith("..") and os.path.isfile(os.path.join(ROOT, path)):
            stack.append(path)
    while stack:
        path = stack.pop()
        if path in seen:
            continue
        seen.add(path)
        stack.extend(resolved for _, _, resolved in includes_of(path) if resolved)
    return seen


def is_internal(path):
    return "/internal/" in path


def check_links(targets, folders, faults):
    for target in targets.values():
        allowed = reach(targets, target)
        for path in sorted(files_of(target)):
            for number, name, resolved in includes_of(path):
                owner = owner_of(folders, resolved) if resolved else None
                if owner is None:
                    continue
                folder, library = owner
                where = f"{path}:{number}"
                if library not in allowed:
                    faults.add(f"{where}: includes {name} of {library}, which {target.name} does not link "
                               f"(directly or passed on PUBLIC)")
                if is_internal(resolved):
                    own = path.startswith(folder)
                    if not own and not path.startswith(INSPECTORS):
                        faults.add(f"{where}: includes {name}, internal to {library}")
                    if own and not is_internal(path) and path.endswith((".h", ".hpp")):
                        faults.add(f"{where}: the public header includes {name}, internal to {library}")


def readme_uses():
    """The Layout section's lines: folder to the text after "Uses:"."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    layout = text.split("## Layout", 1)[1].split("\n## ", 1)[0]
    entries, folder = {}, None
    for line in layout.splitlines():
        start = re.match(r"^    ([a-z0-9_]+(?:/[a-z0-9_]+)*/)\s", line)
        if start:
            folder = start.group(1)
            entries[folder] = ""
        elif not line.startswith("    "):
            folder = None
        if folder is not None:
            entries[folder] += " " + line.strip()
    return {folder: entry.split("Uses:", 1)[1].strip() for folder, entry in entries.items() if "Uses:" in entry}


def names(uses, folders):
    """The libraries of ours a Uses text names, by folder ("platform/qt/") or target name ("codepage")."""
    named = set()
    for folder, library in folders.items():
        for word in {folder.rstrip("/"), library}:
            if re.search(r"(?<![\w/])" + re.escape(word) + r"(?![\w])", uses):
                named.add(library)
    return named


def tree_sources(entries):
    """Every C++ file below the README's folders, whether or not this build compiles it (the
    other toolkit's backend), so that the lines are judged the same in every build."""
    for entry in entries:
        for folder, subfolders, names in os.walk(os.path.join(ROOT, entry)):
            subfolders[:] = [name for name in subfolders if name != "node_modules" and not name.startswith(".")]
            for name in names:
                if name.endswith((".h", ".hpp", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), ROOT)


def check_readme(targets, folders, faults):
    entries = readme_uses()
    used = {folder: set() for folder in entries}
    where = {}
    for path in sorted(tree_sources(entries)):
        entry = max((folder for folder in entries if path.startswith(folder)), key=len, default=None)
        if entry is None:
            continue
        for number, name, resolved in includes_of(path):
            owner = owner_of(folders, resolved) if resolved else None
            if owner is None or owner[0].startswith(entry):
                continue  # not a library, or the folder's own
            used[entry].add(owner[1])
            where.setdefault((entry, owner[1]), f"{path}:{number}")
    for entry, uses in sorted(entries.items()):
        if uses.startswith("what each tests"):
            continue
        named = names(uses, folders) - {name for folder, name in folders.items() if folder.startswith(entry)}
        for library in sorted(used[entry] - named):
            faults.add(f"{where[(entry, library)]}: uses {library}, which README.md's line of {entry} does not name")
        linked = {name for target in targets.values() if (target.folder + "/").startswith(entry)
                  for name in target.links if name in targets}
        for library in sorted(named - used[entry] - linked):
            faults.add(f"README.md: the line of {entry} names {library}, which {entry} neither includes nor links")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    targets = read_graph(sys.argv[1])
    folders = owners(targets)
    faults = set()
    check_links(targets, folders, faults)
    check_readme(targets, folders, faults)
    for fault in sorted(faults):
        print(fault)
    if faults:
        print(f"layering: {len(faults)} faults")
        return 1
    print(f"layering: {len(targets)} targets, every include within its links and its README line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
