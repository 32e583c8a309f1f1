#!/usr/bin/env python3
"""Checks the program's resources: the Windows icon and its structure, the
resource script and manifest, the hicolor PNGs, and the desktop entry.

Standard library only. Usage: check_resources.py [RESOURCES_DIR]
(default: ../../resources beside this script). When x86_64-w64-mingw32-windres
is on PATH it also compiles the resource script and checks what it holds.
"""
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

RESOURCES = pathlib.Path(__file__).resolve().parent.parent.parent / "resources"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
WINDOWS_SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def png_pixels(path):
    """(width, height, colour type, rows of RGBA tuples) of an 8-bit RGB(A) PNG,
    read by the same reader that builds the .ico."""
    sys.path.insert(0, str(RESOURCES))
    # The test reads the source tree and writes nothing into it: no __pycache__
    # beside make_ico.py (a build farm's source may be read-only).
    sys.dont_write_bytecode = True
    try:
        import make_ico
    finally:
        sys.path.pop(0)
    width, height, rows = make_ico.read_png(path)
    colour_type = path.read_bytes()[25]  # IHDR: signature 8, length 4, type 4, then 13 bytes
    return width, height, colour_type, rows


def res_entries(data):
    """(type, name, size) of each resource in a Win32 .res file."""
    def ident(p):
        if data[p:p + 2] == b"\xff\xff":
            return struct.unpack_from("<H", data, p + 2)[0], p + 4
        end = p
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[p:end].decode("utf-16-le"), end + 2
    pos, out = 0, []
    while pos < len(data):
        size, header = struct.unpack_from("<II", data, pos)
        kind, p = ident(pos + 8)
        name, _ = ident(p)
        if size:
            out.append((kind, name, size))
        pos = (pos + header + size + 3) & ~3
    return out


class Icon(unittest.TestCase):
    def setUp(self):
        self.ico = (RESOURCES / "coatwise.ico").read_bytes()

    def test_directory_has_one_32x32_8bpp_image_of_2216_bytes(self):
        reserved, kind, count = struct.unpack_from("<HHH", self.ico, 0)
        self.assertEqual((reserved, kind, count), (0, 1, 1))
        w, h, colours, res, planes, bpp, size, offset = struct.unpack_from("<BBBBHHII", self.ico, 6)
        self.assertEqual((w, h, colours, res, planes, bpp), (32, 32, 0, 0, 1, 8))
        self.assertEqual(size, 2216)
        self.assertEqual(offset, 22)
        self.assertEqual(len(self.ico), offset + size)

    def test_bitmap_header_palette_pixels_and_mask(self):
        (hsize, width, height, planes, bpp, compression, image_size,
         _, _, used, important) = struct.unpack_from("<IiiHHIIiiII", self.ico, 22)
        self.assertEqual(hsize, 40)
        self.assertEqual((width, height), (32, 64))  # colour image and mask
        self.assertEqual((planes, bpp, compression), (1, 8, 0))
        self.assertIn(image_size, (0, 1024 + 128))
        self.assertIn(used, (0, 256))
        palette = self.ico[62:62 + 1024]
        pixels = self.ico[62 + 1024:62 + 2048]
        mask = self.ico[62 + 2048:]
        self.assertEqual((len(palette), len(pixels), len(mask)), (1024, 1024, 128))
        self.assertTrue(all(palette[i + 3] == 0 for i in range(0, 1024, 4)))
        transparent = sum(bin(b).count("1") for b in mask)
        # About half of the picture is transparent background.
        self.assertTrue(400 <= transparent <= 700, transparent)
        opaque_indexes = {pixels[i] for i in range(1024)
                          if not mask[(31 - i // 32) * 4 + (i % 32) // 8] >> (7 - i % 8) & 1}
        self.assertTrue(8 <= len(opaque_indexes) <= 255, len(opaque_indexes))

    def test_image_matches_the_32px_png(self):
        width, height, _, rows = png_pixels(RESOURCES / "icons/hicolor/32x32/apps/coatwise.png")
        self.assertEqual((width, height), (32, 32))
        palette = self.ico[62:62 + 1024]
        pixels = self.ico[62 + 1024:62 + 2048]
        mask = self.ico[62 + 2048:]
        for y in range(32):
            for x in range(32):
                r, g, b, a = rows[y][x]
                bottom_up = 31 - y
                transparent = mask[bottom_up * 4 + x // 8] >> (7 - x % 8) & 1
                self.assertEqual(bool(transparent), a < 128, (x, y))
                if not transparent:
                    i = pixels[bottom_up * 32 + x] * 4
                    self.assertEqual(tuple(palette[i:i + 3]), (b, g, r), (x, y))


class Pngs(unittest.TestCase):
    def test_hicolor_sizes(self):
        for n in SIZES:
            path = RESOURCES / "icons/hicolor/{0}x{0}/apps/coatwise.png".format(n)
            width, height, colour_type, rows = png_pixels(path)
            self.assertEqual((width, height), (n, n), path)
            self.assertEqual(colour_type, 6, "%s has no alpha channel" % path)
            self.assertEqual(rows[0][0][3], 0, "%s: the corner is not transparent" % path)

    def test_svg_source_is_32x32(self):
        root = ET.parse(RESOURCES / "coatwise.svg").getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(root.get("viewBox"), "0 0 32 32")


class WindowsResources(unittest.TestCase):
    def test_resource_script(self):
        text = (RESOURCES / "coatwise.rc").read_text(encoding="utf-8")
        code = "\n".join(line.split("//")[0] for line in text.splitlines())
        self.assertRegex(code, r'(?m)^\s*MAINICON\s+ICON\s+"coatwise\.ico"\s*$')
        self.assertRegex(code, r'(?m)^\s*1\s+(24|RT_MANIFEST)\s+"coatwise\.manifest"\s*$')
        self.assertNotRegex(code, r"\bVERSIONINFO\b")
        self.assertNotRegex(code, r"(?m)^\s*\S+\s+16\s")  # RT_VERSION by number

    def test_manifest(self):
        root = ET.parse(RESOURCES / "coatwise.manifest").getroot()
        self.assertEqual(root.tag, ASM_V1 + "assembly")
        self.assertEqual(root.get("manifestVersion"), "1.0")
        identity = root.find(ASM_V1 + "assemblyIdentity")
        self.assertEqual(identity.get("version"), "1.0.0.0")
        self.assertEqual(identity.get("processorArchitecture"), "*")
        self.assertEqual(identity.get("type"), "win32")
        self.assertTrue(identity.get("name"))
        deps = root.findall("{0}dependency/{0}dependentAssembly/{0}assemblyIdentity".format(ASM_V1))
        self.assertEqual(len(deps), 1)
        self.assertEqual(dict(deps[0].attrib), {
            "type": "win32",
            "name": "Microsoft.Windows.Common-Controls",
            "version": "6.0.0.0",
            "processorArchitecture": "*",
            "publicKeyToken": "6595b64144ccf1df",
            "language": "*",
        })
        levels = root.findall(".//{0}requestedExecutionLevel".format(ASM_V3))
        self.assertEqual(len(levels), 1)
        self.assertEqual(levels[0].get("level"), "asInvoker")
        self.assertEqual(levels[0].get("uiAccess"), "false")
        # Windows 10 and 11 are the program's Windows, not 8.1's compatibility mode.
        supported = root.findall("{0}compatibility/{0}application/{0}supportedOS".format(COMPATIBILITY))
        self.assertEqual([os.get("Id").lower() for os in supported], [WINDOWS_10_AND_11])
        # Per-monitor DPI awareness v2, read by Windows before any code runs.
        awareness = root.findall("{0}application/{0}windowsSettings/{1}dpiAwareness".format(
            ASM_V3, WINDOWS_SETTINGS_2016))
        self.assertEqual([a.text.strip() for a in awareness], ["PerMonitorV2"])

    def test_compiled_resources(self):
        windres = shutil.which("x86_64-w64-mingw32-windres")
        if not windres:
            self.skipTest("x86_64-w64-mingw32-windres not installed")
        cmd = [windres]
        if not shutil.which("x86_64-w64-mingw32-gcc"):
            if not shutil.which("cpp"):
                self.skipTest("no C preprocessor for windres")
            cmd.append("--preprocessor=cpp")
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "coatwise.res")
            subprocess.run(cmd + [str(RESOURCES / "coatwise.rc"), "-O", "res", "-o", out], check=True)
            entries = res_entries(pathlib.Path(out).read_bytes())
        manifest_size = (RESOURCES / "coatwise.manifest").stat().st_size
        self.assertEqual(sorted(entries, key=str), sorted([
            (3, 1, 2216),             # RT_ICON 1: the one image
            (14, "MAINICON", 20),     # RT_GROUP_ICON: 6-byte header + one 14-byte entry
            (24, 1, manifest_size),   # RT_MANIFEST 1
        ], key=str))


class LinuxIntegration(unittest.TestCase):
    def test_desktop_entry(self):
        entries = list(RESOURCES.glob("*.desktop"))
        self.assertEqual(len(entries), 1)
        text = entries[0].read_text(encoding="utf-8")
        for line in ("Type=Application", "Name=Coatwise", "Exec=coatwise", "Icon=io.github.coatwise.Coatwise"):
            self.assertRegex(text, "(?m)^%s$" % re.escape(line))
        self.assertRegex(text, r"(?m)^Comment\[ru\]=.*[а-яА-Я]")
        metainfo = RESOURCES / (entries[0].stem + ".metainfo.xml")
        root = ET.parse(metainfo).getroot()
        self.assertEqual(root.findtext("id"), entries[0].stem)
        self.assertEqual(root.findtext("launchable"), entries[0].name)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        RESOURCES = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main(verbosity=2)
