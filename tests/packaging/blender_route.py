# SPDX-License-Identifier: GPL-2.0-or-later
"""Run by Blender: blender -b --factory-startup --python blender_route.py -- ADDON_ZIP SHOW_DIR

What a maker does after installing the package: Install add-on from the
installed zip, then File > Export > Vexmont with "Write a show" on a small
scene. Prints "export: FINISHED" or "export: CANCELLED" (an error reported)."""

import os
import sys

import bpy

ADDON_ZIP, SHOW_DIR = sys.argv[sys.argv.index("--") + 1:][:2]

bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.preferences.addon_install(filepath=ADDON_ZIP, overwrite=True)
bpy.ops.preferences.addon_enable(module="vexmont_export")
bpy.ops.mesh.primitive_cube_add(size=2.0, location=(0.0, 0.0, 1.0))
red = bpy.data.materials.new("Red")
red.use_nodes = True
red.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.6, 0.03, 0.03, 1.0)
bpy.context.active_object.data.materials.append(red)
bpy.ops.mesh.primitive_plane_add(size=10.0)
bpy.ops.object.camera_add(location=(0.0, -10.0, 6.0), rotation=(1.1, 0.0, 0.0))
bpy.context.scene.camera = bpy.context.active_object
bpy.ops.object.light_add(type="SPOT", location=(2.0, -4.0, 8.0), rotation=(0.5, 0.0, 0.0))
try:
    result = sorted(bpy.ops.export_scene.vexmont_3ds(filepath=os.path.join(SHOW_DIR, "scenes", "route.3ds"),
                                                     write_show=True))[0]
except RuntimeError:  # an error in the operator's report, as the menu shows it
    result = "CANCELLED"
print("export: %s" % result, flush=True)
