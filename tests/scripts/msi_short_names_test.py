#!/usr/bin/env python3
"""scripts/msi_short_names.py: the Windows Installer package's short names.

    msi_short_names_test.py SCRIPTS_DIR
"""

import os
import sys
import tempfile
import unittest

SCRIPTS = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../scripts")
sys.path.insert(0, SCRIPTS)
import msi_short_names  # noqa: E402

# (what the row proves, the package's paths, the short names made for them)
CASES = [
    ("an 8.3 name needs none, in any case",
     ["coatwise.exe", "README", "styles", "Qt6Gui.dll", "licenses"], []),
    ("six characters of the name, ~1 and three of the extension, in capitals",
     ["libstdc++-6.dll"], [("libstdc++-6.dll", "LIBSTD~1.DLL")]),
    ("names alike get the next number, in sorted order",
     ["Qt6Widgets.dll", "Qt6WidgetsExtra.dll"],
     [("Qt6Widgets.dll", "QT6WID~1.DLL"), ("Qt6WidgetsExtra.dll", "QT6WID~2.DLL")]),
    ("a number of two digits leaves five characters of the name",
     [f"samename-{i:02}.dll" for i in range(1, 11)],
     [(f"samename-{i:02}.dll", f"SAMENA~{i}.DLL") for i in range(1, 10)]
     + [("samename-10.dll", "SAMEN~10.DLL")]),
    ("an 8.3 name in the folder is never given again, whatever its case",
     ["platforms", "platfo~1", "PLATFO~2.DLL", "platforms.dll"],
     [("platforms", "PLATFO~2"), ("platforms.dll", "PLATFO~1.DLL")]),
    ("each folder has names of its own",
     ["a", "a/libstdc++-6.dll", "b", "b/libstdc++-6.dll"],
     [("a/libstdc++-6.dll", "LIBSTD~1.DLL"), ("b/libstdc++-6.dll", "LIBSTD~1.DLL")]),
    ("a folder with a long name has one; its files are named inside it",
     ["third-party", "third-party/3rdparty-zlib-LICENSE.txt"],
     [("third-party", "THIRD-~1"), ("third-party/3rdparty-zlib-LICENSE.txt", "3RDPAR~1.TXT")]),
    ("no extension",
     ["noext_but_very_long"], [("noext_but_very_long", "NOEXT_~1")]),
    ("the extension follows the last dot",
     ["a.b.c", "inner.name.tar.gz", "a..b"],
     [("a..b", "A~1.B"), ("a.b.c", "AB~1.C"), ("inner.name.tar.gz", "INNERN~1.GZ")]),
    ("a dot that begins the name begins no extension",
     [".hidden"], [(".hidden", "HIDDEN~1")]),
    ("a long extension keeps three characters",
     ["data.json"], [("data.json", "DATA~1.JSO")]),
    ("characters Windows forbids, spaces and other letters are left out",
     ["foo bar.txt", "plus+comma,semi;eq=[x].txt", "naïve-long-name.dll", "+++.t+t"],
     [("+++.t+t", "_~1.TT"), ("foo bar.txt", "FOOBAR~1.TXT"), ("naïve-long-name.dll", "NAVE-L~1.DLL"),
      ("plus+comma,semi;eq=[x].txt", "PLUSCO~1.TXT")]),
]


def encoded(paths):
    return sorted(p.encode() for p in paths)


class ShortNames(unittest.TestCase):
    def test_table(self):
        for name, paths, expected in CASES:
            with self.subTest(name):
                made = msi_short_names.short_names(encoded(paths))
                self.assertEqual([(p.decode(), s.decode()) for p, s in made], expected)

    def test_every_short_name_is_one(self):
        for name, paths, _ in CASES:
            with self.subTest(name):
                for _, short in msi_short_names.short_names(encoded(paths)):
                    self.assertTrue(msi_short_names.is_short_name(short), short)

    # The folder as scripts/windows packs it and the file list wixl-heat
    # writes of it, without the program, which the package's .wxs names.
    def test_file_list_of_a_folder(self):
        wxs = """<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Fragment>
    <DirectoryRef Id="INSTALLDIR">
      <Directory Id="dir1" Name=".">
        <Component Win64="$(var.Win64)" Id="cmp1" Guid="*">
          <File Id="fil1" KeyPath="yes" Source="$(var.SourceDir)/Qt6Core.dll"/>
        </Component>
        <Component Win64="$(var.Win64)" Id="cmp2" Guid="*">
          <File Id="fil2" KeyPath="yes" Source="$(var.SourceDir)/libstdc++-6.dll"/>
        </Component>
      </Directory>
      <Directory Id="dir2" Name="platforms">
        <Component Win64="$(var.Win64)" Id="cmp3" Guid="*">
          <File Id="fil3" KeyPath="yes" Source="$(var.SourceDir)/platforms/qwindows.dll"/>
        </Component>
      </Directory>
      <Directory Id="dir3" Name="styles">
        <Component Win64="$(var.Win64)" Id="cmp4" Guid="*">
          <File Id="fil4" KeyPath="yes" Source="$(var.SourceDir)/styles/qwindowsvistastyle.dll"/>
        </Component>
      </Directory>
    </DirectoryRef>
  </Fragment>
</Wix>
"""
        expected = (wxs.replace('Name="platforms"', 'Name="PLATFO~1|platforms"')
                    .replace('<File Id="fil2"', '<File Name="LIBSTD~1.DLL|libstdc++-6.dll" Id="fil2"')
                    .replace('<File Id="fil4"', '<File Name="QWINDO~1.DLL|qwindowsvistastyle.dll" Id="fil4"'))
        with tempfile.TemporaryDirectory() as work:
            folder = os.path.join(work, "coatwise")
            for path in ["coatwise.exe", "Qt6Core.dll", "libstdc++-6.dll", "platforms/qwindows.dll",
                         "styles/qwindowsvistastyle.dll"]:
                os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
                open(os.path.join(folder, path), "w").close()
            files_wxs = os.path.join(work, "files.wxs")
            with open(files_wxs, "w") as f:
                f.write(wxs)
            self.assertEqual(msi_short_names.main(["msi_short_names.py", folder, files_wxs]), 0)
            with open(files_wxs) as f:
                self.assertEqual(f.read(), expected)
            self.assertEqual(sorted(os.listdir(work)), ["coatwise", "files.wxs"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
