#!/usr/bin/env python3
"""Windows Installer's short names for the files and folders of a package.

    msi_short_names.py FOLDER FILES_WXS

Windows Installer's file and folder names (File.FileName,
Directory.DefaultDir) are 8.3 names, or "SHORT|long" where the long name is
not one; Windows reads a bare long name such as "libstdc++-6.dll" or
"platforms" as a broken short name. wixl makes no short names, so they are
made here, for every name below FOLDER that is no 8.3 name, and written into
the wixl-heat file list FILES_WXS that lists them, as Name="SHORT|long".

A short name is up to six letters and digits of the name, "~N" and up to
three of its extension, in capitals. N is the smallest that no other name in
the same folder holds (its 8.3 names first, then the others in sorted
order), so the same files get the same short names in every build.

Names are bytes throughout, as the file system and wixl-heat give them, and
compared and sorted as bytes (as `LC_ALL=C sort` does). Python standard
library only: Debian's python3 runs it.
"""

import os
import re
import sys

# What Windows forbids in a short name.
FORBIDDEN = b'\\?|><:/*"+,;=[] '
NOT_KEPT = re.compile(rb"[^A-Za-z0-9_-]")


def is_short_name(name: bytes) -> bool:
    """One to eight characters, optionally a dot and up to three, none forbidden."""
    base, dot, ext = name.partition(b".")
    if not 1 <= len(base) <= 8 or len(ext) > 3:
        return False
    if dot and (not ext or b"." in ext):
        return False
    return not any(c in FORBIDDEN for c in base + ext)


def short_names(paths: list[bytes]) -> list[tuple[bytes, bytes]]:
    """(path, SHORT) for each of the sorted relative `paths` that needs a
    short name, in their order. A folder's path ends without a slash."""
    entries = []
    taken = set()
    for path in paths:
        folder, slash, name = path.rpartition(b"/")
        folder += slash
        entries.append((folder, name))
        if is_short_name(name):
            taken.add(folder + name.upper())
    result = []
    for folder, name in entries:
        if is_short_name(name):
            continue
        # The extension follows the last dot, unless that dot begins the name.
        base, ext = name, b""
        dot = name.rfind(b".")
        if dot >= 1:
            base, ext = name[:dot], name[dot + 1 :]
        base = (NOT_KEPT.sub(b"", base) or b"_").upper()
        ext = NOT_KEPT.sub(b"", ext)[:3].upper()
        n = 1
        while True:
            digits = str(n).encode()
            short = base[: max(0, 7 - len(digits))] + b"~" + digits + (b"." + ext if ext else b"")
            if folder + short not in taken:
                break
            n += 1
        taken.add(folder + short)
        result.append((folder + name, short))
    return result


def folder_paths(folder: bytes) -> list[bytes]:
    """Every file and folder below `folder`, relative to it, sorted as bytes."""
    paths = []
    for top, dirs, files in os.walk(folder):
        relative = os.path.relpath(top, folder)
        for name in dirs + files:
            paths.append(name if relative == b"." else relative + b"/" + name)
    return sorted(paths)


SOURCE_PREFIX = b'Source="$(var.SourceDir)/'
NAME = re.compile(rb' Name="([^"]*)"')


def add_short_names(wxs: bytes, short: dict[bytes, bytes]) -> bytes:
    """The wixl-heat file list `wxs` with Name="SHORT|long" on each folder and
    file whose path (relative to the package's folder) `short` names.
    wixl-heat nests a <Directory Name=...> per folder (the package's folder
    itself as Name="."), each file a <File Source="$(var.SourceDir)/path">
    without a Name."""
    out = []
    depth = 0
    path = {0: b""}
    lines = wxs.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    for line in lines:
        if b'<DirectoryRef Id="INSTALLDIR">' in line:
            depth = 0
            path = {0: b""}
        found = NAME.search(line) if b"<Directory " in line else None
        if found:
            long = found.group(1)
            parent = path.get(depth, b"")
            path[depth + 1] = parent if long == b"." else parent + long + b"/"
            depth += 1
            folder = path[depth][:-1]
            if long != b"." and folder in short:
                named = b' Name="' + short[folder] + b"|" + long + b'"'
                line = line[: found.start()] + named + line[found.end() :]
        if b"</Directory>" in line:
            depth -= 1
        if b"<File " in line and b' Name="' not in line and SOURCE_PREFIX in line:
            rest = line[line.index(SOURCE_PREFIX) + len(SOURCE_PREFIX) :]
            end = rest.find(b'"')
            file = rest[:end] if end >= 0 else b""
            if file in short:
                long = file.rpartition(b"/")[2]
                line = line.replace(b"<File ", b'<File Name="' + short[file] + b"|" + long + b'" ', 1)
        out.append(line + b"\n")
    return b"".join(out)


def main(argv: list[str]) -> int:
    if len(argv) != 3:
        print("usage: msi_short_names.py FOLDER FILES_WXS", file=sys.stderr)
        return 2
    folder, wxs_file = os.fsencode(argv[1]), os.fsencode(argv[2])
    short = dict(short_names(folder_paths(folder)))
    with open(wxs_file, "rb") as f:
        wxs = f.read()
    with open(wxs_file + b".named", "wb") as f:
        f.write(add_short_names(wxs, short))
    os.replace(wxs_file + b".named", wxs_file)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
