# SPDX-License-Identifier: GPL-2.0-or-later
"""Headless export:

    blender -b SCENE.blend --python tools/blender/export.py -- OUT_DIR/scenes/NAME.3ds [--show OUT_DIR]
                           [--demogen PATH]

writes the open scene as NAME.3ds (its pictures under OUT_DIR/DATA) and,
with --show, a playable show around it in OUT_DIR. Ends with status 1
when the export reported an error."""

import argparse
import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vexmont_export  # noqa: E402


def arguments():
    given = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    parser = argparse.ArgumentParser(prog="export.py")
    parser.add_argument("scene_file", help="the .3ds file to write")
    parser.add_argument("--show", metavar="OUT_DIR", help="also write a playable show in this folder")
    parser.add_argument("--demogen", metavar="PATH", help="the sample-demo generator (for --show)")
    return parser.parse_args(given)


def main():
    args = arguments()
    report = vexmont_export.export(bpy.context.scene, args.scene_file, args.show, args.demogen)
    sys.exit(1 if report.has_errors() else 0)


main()
