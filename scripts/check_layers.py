#!/usr/bin/env python3
"""Fails when an #include crosses a layer in the forbidden direction (see ARCHITECTURE.md).

Each source folder may include its own files and those of the folders listed for it; quoted
includes that name none of our folders (build_settings.h, unzip.h) are outside the layers.
Usage: check_layers.py [SOURCE_ROOT]
"""
import os
import re
import sys

# Folder -> the other folders of ours it may include. The longest matching folder decides.
ALLOWED = {
    "toolkit/base": [],
    "toolkit/ui": ["toolkit/base"],
    "toolkit/net": ["toolkit/base"],
    "protocol": ["toolkit/base"],
    "engine": ["toolkit/base", "toolkit/net", "protocol"],
    "trimmer": ["toolkit/base"],
    "updater": ["toolkit", "protocol"],
    "app/program": ["toolkit"],
    "app/info": ["app/program", "toolkit"],
    "app/delivery": ["app/program", "toolkit"],
    "app/thesaurus": ["app/info", "app/program", "toolkit"],
    "app/maintenance": ["app/program", "protocol", "toolkit"],
    "app/shell": ["app", "protocol", "toolkit"],
    "tests": None,  # tests and benchmarks may include anything
    "bench": None,
}
OURS = ["app", "toolkit", "protocol", "engine", "trimmer", "updater", "tests", "bench"]
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(path, table):
    """The longest key of the table that is path or one of its parent folders."""
    best = None
    for key in table:
        if (path == key or path.startswith(key + "/")) and (best is None or len(key) > len(best)):
            best = key
    return best


def layer_of_include(root, includer_dir, name):
    """The repository-relative path an include names when it is one of our files, else None."""
    local = os.path.normpath(os.path.join(includer_dir, name))
    if os.path.isfile(os.path.join(root, local)):
        candidate = local.replace(os.sep, "/")
    else:
        candidate = name
    if candidate.split("/")[0] in OURS:
        return candidate
    return None


def check(root):
    faults = []
    for top in OURS:
        for directory, _, files in os.walk(os.path.join(root, top)):
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(directory, file_name), root).replace(os.sep, "/")
                owner = folder_of(path, ALLOWED)
                if owner is None:
                    faults.append(f"{path}: a folder without a layer; add it to {os.path.basename(__file__)}")
                    continue
                allowed = ALLOWED[owner]
                if allowed is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = layer_of_include(root, os.path.dirname(path), match.group(1))
                        if target is None or folder_of(target, {owner: 0}) == owner:
                            continue
                        if not any(target == a or target.startswith(a + "/") for a in allowed):
                            faults.append(f"{path}:{number}: {owner}/ may not include {target}")
    return faults


def self_check():
    """The rules catch an upward include and a part including its sibling, and pass a downward one."""
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        def put(path, text):
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        put("toolkit/ui/form.h", "#pragma once\n")
        put("toolkit/ui/form.cpp", '#include "form.h"\n#include "updater/flow/x.h"\n#include "toolkit/base/text.h"\n')
        put("toolkit/net/http.cpp", '#include "toolkit/base/text.h"\n#include "toolkit/ui/form.h"\n')
        put("engine/task.cpp", '#include "toolkit/net/http.h"\n#include "toolkit/ui/form.h"\n')
        put("app/thesaurus/editor.cpp", '#include "app/delivery/delivery.h"\n#include "toolkit/ui/form.h"\n')
        put("updater/flow/window.cpp", '#include "protocol/task_states.h"\n  #  include "app/shell/main_window.h"\n')
        found = sorted(fault.split(":")[0] + ":" + fault.split(":")[1] for fault in check(root))
    return found == ["app/thesaurus/editor.cpp:1", "engine/task.cpp:2", "toolkit/net/http.cpp:2",
                     "toolkit/ui/form.cpp:2", "updater/flow/window.cpp:2"]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    if not self_check():
        print("the layer rules no longer catch the includes they are meant to catch")
        return 2
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) cross a layer the wrong way; see ARCHITECTURE.md")
        return 1
    print("layers: every include points downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
