# SPDX-License-Identifier: GPL-2.0-or-later
"""The exporter tests' one Blender run: run_blender.py OUT ADDON_DIR DEMOGEN

Packs the add-on as a maker downloads it (a zip of its folder), starts
Debian's Blender headless on make_fixtures.py with a user folder of its
own inside OUT, and keeps Blender's output in OUT/blender.log."""

import os
import shutil
import subprocess
import sys
import zipfile

OUT, ADDON_DIR, DEMOGEN = (os.path.abspath(a) for a in sys.argv[1:4])
HERE = os.path.dirname(os.path.abspath(__file__))

shutil.rmtree(OUT, ignore_errors=True)
os.makedirs(OUT)
archive = os.path.join(OUT, "vexmont_export.zip")
with zipfile.ZipFile(archive, "w") as z:
    for name in sorted(os.listdir(ADDON_DIR)):
        if name.endswith(".py"):
            z.write(os.path.join(ADDON_DIR, name), "vexmont_export/" + name)
environment = dict(os.environ, BLENDER_USER_SCRIPTS=os.path.join(OUT, "user", "scripts"),
                   BLENDER_USER_CONFIG=os.path.join(OUT, "user", "config"))
result = subprocess.run(["blender", "-b", "--factory-startup", "--python-exit-code", "1", "--python",
                         os.path.join(HERE, "make_fixtures.py"), "--", OUT, DEMOGEN, archive],
                        env=environment, capture_output=True, text=True)
with open(os.path.join(OUT, "blender.log"), "w") as log:
    log.write(result.stdout + result.stderr)
print(result.stdout[-6000:], result.stderr[-3000:])
sys.exit(result.returncode)
