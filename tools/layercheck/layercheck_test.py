#!/usr/bin/env python3
"""The layer check on small planted trees: each plant must fail and be named."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'layercheck.py')
CONFIG = 'low: app/src/low\nhigh: app/src/high\napp: app/src\n'


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {'layers.conf': CONFIG, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w', encoding='utf-8') as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECK, '--root', root, '--config', os.path.join(root, 'layers.conf')],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        clean = {'app/src/low/a.h': '', 'app/src/high/b.h': '#include "low/a.h"\n',
                 'app/src/main.cpp': '#include "high/b.h"\n#include <QString>\n'}
        cases = [
            ('clean', clean, 0, []),
            ('backwards', {**clean, 'app/src/low/c.cpp': '\n#include "high/b.h"\n'}, 1,
             ['app/src/low/c.cpp:2 -> app/src/high/b.h (layer low includes the later layer high)']),
            ('bare name through the header folders', {**clean, 'app/src/low/c.cpp': '#include "b.h"\n'}, 1,
             ['app/src/low/c.cpp:1 -> app/src/high/b.h']),
            ('cycle inside a layer, across folders',
             {**clean, 'app/src/high/x/d.h': '#include "high/y/e.h"\n', 'app/src/high/y/e.cpp': '#include "high/x/d.h"\n',
              'app/src/high/y/e.h': ''}, 1,
             ['include cycle across folders, 2 units: app/src/high/x/d, app/src/high/y/e',
              'app/src/high/y/e.cpp:1 -> app/src/high/x/d.h']),
            ('cycle inside a folder', {**clean, 'app/src/low/f.h': '#include "g.h"\n', 'app/src/low/g.h': '#include "f.h"\n'},
             0, []),
            ('folder in no layer', {**clean, 'app/src/stray/h.h': ''}, 1, ['app/src/stray/h.h: its folder is in no layer']),
        ]
        for name, files, status, lines in cases:
            with self.subTest(name):
                code, output = run(files)
                self.assertEqual(code, status, output)
                for line in lines:
                    self.assertIn(line, output)


if __name__ == '__main__':
    unittest.main()
