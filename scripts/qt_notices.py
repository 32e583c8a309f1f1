#!/usr/bin/env python3
"""The third-party notices of the Qt for Windows that the program ships.

    qt_notices.py SOURCE BUILD TARGET OUTPUT...

Qt Core, Gui and Widgets carry third-party code (the bundled libraries,
hash functions, Unicode data, ...) whose licences ask that their notices go
with the binaries. Qt names each such part, its licence and its files in a
qt_attribution.json beside the code. A part is shipped when a file of it
went into one of the OUTPUTs (Qt's DLLs and plugins, as ninja names them in
the BUILD folder): every source and header that ninja recorded for the
objects they are linked from. For each such part its licence files are
copied into TARGET, and TARGET/README.txt names what each one covers, so
that the list follows the Qt being built instead of a list kept by hand.
"""

import json
import os
import re
import shutil
import subprocess
import sys


def ninja(build, *args):
    return subprocess.run(["ninja", "-C", build, "-t", *args], check=True,
                          capture_output=True, text=True).stdout


def shipped_files(build, outputs):
    """Every file the outputs are made of, as absolute paths: the sources and
    data files they are built from (resources embedded by rcc among them) and
    the headers their objects included."""
    inputs = [line.strip() for line in ninja(build, "inputs", *outputs).splitlines() if line.strip()]
    objects = [path for path in inputs if path.endswith((".obj", ".o"))]
    files = {os.path.normpath(os.path.join(build, path)) for path in inputs}
    # ninja's deps tool takes the objects in batches, to keep command lines short.
    for start in range(0, len(objects), 500):
        for line in ninja(build, "deps", *objects[start:start + 500]).splitlines():
            if line.startswith("    "):
                files.add(os.path.normpath(os.path.join(build, line.strip())))
    return files


def entries(json_path):
    with open(json_path, encoding="utf-8") as f:
        # Qt's files break long texts inside their strings, as JSON does not allow.
        data = json.load(f, strict=False)
    return data if isinstance(data, list) else [data]


def listed(value):
    """A qt_attribution field that names files: one name, names separated by
    spaces, or a list of them."""
    if value is None:
        return []
    if isinstance(value, str):
        return value.split()
    return [name for item in value for name in item.split()]


CODE = (".c", ".cc", ".cpp", ".cxx", ".h", ".hpp", ".hxx")


def below(path, shipped):
    return any(f.startswith(path + os.sep) for f in shipped)


def covers(entry, folder, shipped):
    """Whether a file of the entry is among the shipped ones: the files it
    lists where it lists existing files, otherwise any file below its folder.
    A listed file that is not C or C++ (a shader, say) is compiled into code
    beside it, and counts where that folder's code is shipped."""
    named = [os.path.normpath(os.path.join(folder, entry.get("Path", ""), name))
             for name in listed(entry.get("Files"))]
    named = [path for path in named if os.path.exists(path)]
    if named:
        return any(path in shipped or below(path, shipped) or
                   (os.path.isfile(path) and not path.endswith(CODE) and
                    any(os.path.dirname(f) == os.path.dirname(path) for f in shipped))
                   for path in named)
    return below(os.path.normpath(os.path.join(folder, entry.get("Path", ""))), shipped)


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    source, build, target = (os.path.abspath(a) for a in argv[1:4])
    shipped = shipped_files(build, argv[4:])
    src = os.path.join(source, "src")
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    lines = []
    for folder, _, names in sorted(os.walk(src)):
        if "qt_attribution.json" not in names:
            continue
        part = os.path.relpath(folder, src)
        for entry in entries(os.path.join(folder, "qt_attribution.json")):
            if not covers(entry, folder, shipped):
                continue
            licence = entry.get("LicenseId") or "see the file"
            files = [os.path.join(folder, name) for name in
                     listed(entry.get("LicenseFiles")) or listed(entry.get("LicenseFile"))]
            if not files:
                # Qt keeps the text of a standard licence once, under its SPDX
                # identifier, in LICENSES/.
                files = [os.path.join(source, "LICENSES", spdx + ".txt")
                         for spdx in re.findall(r"[\w.+-]+", entry.get("LicenseId", ""))
                         if spdx not in ("AND", "OR", "WITH")]
                files = [path for path in files if os.path.exists(path)]
            copies = []
            for path in files:
                copy = re.sub(r"[/.-]+", "-", os.path.relpath(path, src)
                              if path.startswith(src + os.sep) else os.path.relpath(path, source)) + ".txt"
                shutil.copyfile(path, os.path.join(target, copy))
                copies.append(copy)
            lines.append("%s (%s): %s" % (entry["Name"], licence,
                                          ", ".join(copies) or "(public domain, no licence file)"))
    if not lines:
        sys.exit("qt_notices.py: no qt_attribution.json covers a file of " + " ".join(argv[4:]))
    with open(os.path.join(target, "README.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv)
