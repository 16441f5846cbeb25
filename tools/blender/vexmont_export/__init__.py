# SPDX-License-Identifier: GPL-2.0-or-later
"""Vexmont's exporter: the current scene as a .3ds file the way the
player reads it (File > Export > Vexmont show scene (.3ds)), and, when
asked, a playable show around it. The export itself lives in the modules
beside this one, so that tools/blender/export.py can run it headless."""

bl_info = {
    "name": "Vexmont show scene (.3ds)",
    "author": "Vexmont developers",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "File > Export > Vexmont show scene (.3ds)",
    "description": "Exports the scene as a 3D Studio file for the Vexmont demo player",
    "category": "Import-Export",
    "license": "GPL-2.0-or-later",
}

import os

from .report import ExportError, Report


def export(scene, path, show_folder=None, demogen=None):
    """Exports `scene` to `path` (and a show around it into `show_folder`).
    Returns the Report; it holds an error when nothing usable was written."""
    from . import scene_file, show

    report = Report()
    root = os.path.abspath(show_folder) if show_folder else scene_file.show_root_of(path)
    parts = show.find_fixed_parts(demogen) if show_folder else None
    if show_folder and parts is None:  # a show without them would not play: write nothing
        report.error(show.MISSING_PARTS)
        return report
    try:
        exported = scene_file.write_scene(scene, path, os.path.join(root, "DATA"), report)
    except ExportError as problem:
        report.error(str(problem))
        return report
    if show_folder:
        show.write_show(root, path, scene, exported, parts, report)
    return report


try:
    import bpy
    from bpy.props import BoolProperty, StringProperty
    from bpy_extras.io_utils import ExportHelper
except ImportError:  # outside Blender: nothing to register
    bpy = None

if bpy is not None:

    class ExportVexmontScene(bpy.types.Operator, ExportHelper):
        """Export the scene as a .3ds file for the Vexmont player"""

        bl_idname = "export_scene.vexmont_3ds"
        bl_label = "Export Vexmont scene"
        filename_ext = ".3ds"
        filter_glob: StringProperty(default="*.3ds", options={"HIDDEN"})
        write_show: BoolProperty(
            name="Write a show",
            description="Also write the timeline, layout, scene script, pictures and tunes around the scene, "
            "in the folder above scenes/ (or the file's own folder)",
            default=False,
        )

        def execute(self, context):
            from . import scene_file

            folder = scene_file.show_root_of(self.filepath) if self.write_show else None
            report = export(context.scene, self.filepath, folder)
            report.send_to(self)
            return {"CANCELLED"} if report.has_errors() else {"FINISHED"}

    def menu_entry(self, context):
        self.layout.operator(ExportVexmontScene.bl_idname, text="Vexmont show scene (.3ds)")

    def register():
        bpy.utils.register_class(ExportVexmontScene)
        bpy.types.TOPBAR_MT_file_export.append(menu_entry)

    def unregister():
        bpy.types.TOPBAR_MT_file_export.remove(menu_entry)
        bpy.utils.unregister_class(ExportVexmontScene)
