#!/usr/bin/env python3
import contextlib
import io
import os
import tempfile
import unittest

import check_layering


class LayeringCheckTest(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.root = self._folder.name

    def tearDown(self):
        self._folder.cleanup()

    def write(self, rel_path, *lines):
        path = os.path.join(self.root, rel_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def violations(self):
        return check_layering.check_tree(self.root)

    def exit_code(self):
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            return check_layering.main([self.root])

    def test_allowed_includes_pass(self):
        self.write("Lib/common/Sock.h", "#pragma once", '#include "Lib/util/Text.h"', '#include "Lib/common/Ip.h"',
                   '#include "zlib.h"', "#include <vector>")
        self.write("platform/gtk/GtkWindow.cpp", '#include "platform/Window.h"', "#include <gtk/gtk.h>")
        self.write("Lib/socket/GLibHook.cpp", "#include <glib.h>")
        self.assertEqual([], self.violations())
        self.assertEqual(0, self.exit_code())

    def test_util_including_the_program_names_file_and_line(self):
        self.write("Lib/util/Log.cpp", '#include "Lib/util/Log.h"', "", '#include "program/Tonlet/core/Texts.h"')
        self.assertEqual(["Lib/util/Log.cpp:3: Lib/util may not include program/Tonlet/core/Texts.h [row Lib/util]"],
                         self.violations())
        self.assertEqual(1, self.exit_code())

    def test_toolkit_header_outside_a_backend_fails(self):
        self.write("platform/headless/FakeWindow.h", "#include <gtk/gtk.h>")
        self.write("Lib/socket/Loop.cpp", "#include <gio/gio.h>")
        self.write("service/Pages.cpp", "#include <glib.h>", "#include <gdk/gdk.h>")
        self.assertEqual(
            ["Lib/socket/Loop.cpp:1: Lib/socket may not include <gio/gio.h> [toolkit row Lib/socket]",
             "platform/headless/FakeWindow.h:1: platform/headless may not include <gtk/gtk.h> "
             "[toolkit row platform/headless]",
             "service/Pages.cpp:2: service may not include <gdk/gdk.h> [toolkit row service]"],
            self.violations())

    def test_only_main_includes_a_backend(self):
        self.write("program/Tonlet/main.cpp", '#include "platform/gtk/GtkPlatform.h"',
                   '#include "program/Tonlet/app/CTonletApp.h"')
        self.write("program/Tonlet/app/CTonletApp.cpp", '#include "platform/Platform.h"',
                   '#include "platform/gtk/GtkPlatform.h"')
        self.assertEqual(["program/Tonlet/app/CTonletApp.cpp:2: program/Tonlet/app may not include "
                          "platform/gtk/GtkPlatform.h [row program/Tonlet/app]"],
                         self.violations())

    def test_a_folder_without_a_row_fails(self):
        self.write("Lib/extra/Thing.cpp", '#include "Lib/util/Text.h"')
        self.write("program/Tonlet/Flat.cpp")
        self.assertEqual(["Lib/extra/Thing.cpp: no layering row for Lib/extra",
                          "program/Tonlet/Flat.cpp: no layering row for program/Tonlet"],
                         self.violations())

    def test_the_longest_prefix_governs(self):
        self.write("program/Tonlet/skin/SkinManager.cpp", '#include "program/Tonlet/core/Texts.h"',
                   '#include "program/Tonlet/skin/catalogue/SkinCatalogue.h"')
        self.write("program/Tonlet/skin/catalogue/SkinCatalogue.cpp", '#include "program/Tonlet/core/Texts.h"')
        self.assertEqual(["program/Tonlet/skin/catalogue/SkinCatalogue.cpp:1: program/Tonlet/skin/catalogue "
                          "may not include program/Tonlet/core/Texts.h [row program/Tonlet/skin/catalogue]"],
                         self.violations())


if __name__ == "__main__":
    unittest.main()
