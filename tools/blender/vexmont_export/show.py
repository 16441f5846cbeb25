# SPDX-License-Identifier: GPL-2.0-or-later
"""A playable show around one exported scene: the fixed pictures, font,
flares, panel and tunes every show needs (copied from the installed
package's show-parts folder, or written by the sample-demo generator of a
source tree: demogen --fixed), a scene script that looks through the
scene's first camera, a layout and a timeline that loops it. The script's
ShadowParas fit the scene's size as the first spot light sees it, and that
spot casts the shadows."""

import math
import os
import shutil
import subprocess

from .lighting import background_colour

# A still scene still loops over this many frames (ten seconds at 33).
SHORTEST_LOOP = 330
HERE = os.path.dirname(os.path.abspath(__file__))
PARTS_FOLDER = os.path.join("vexmont", "show-parts")
MISSING_PARTS = ("the show's fixed parts (start-up pictures, font, flares, panel pictures, tunes) were not found, "
                 "so no show was written: install the vexmont package (it puts them in "
                 "/usr/share/vexmont/show-parts), point VEXMONT_SHOW_PARTS at that folder, or in a source tree "
                 "build the project (make run) or set VEXMONT_DEMOGEN to its demogen")


def _program(path):
    return path if path and os.path.isfile(path) and os.access(path, os.X_OK) else None


def _parts_folder(path):
    return path if path and os.path.isfile(os.path.join(path, "DATA", "LOADER.JPG")) else None


def _data_folders():
    """The folders a package's data may be under (XDG_DATA_DIRS), the
    add-on's own when it runs from the installed package first."""
    installed = os.path.normpath(os.path.join(HERE, "..", "..", ".."))  # share/vexmont/blender/vexmont_export
    folders = [installed, os.environ.get("XDG_DATA_HOME") or os.path.expanduser(os.path.join("~", ".local", "share"))]
    return folders + (os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share").split(":")


def find_fixed_parts(demogen=None):
    """Where the fixed parts come from: ("copy", folder) or ("demogen",
    program), or None. A generator named on the command line wins; then
    VEXMONT_SHOW_PARTS, VEXMONT_DEMOGEN, the installed package's folder and
    a source tree's release build."""
    if demogen:
        return ("demogen", os.path.abspath(demogen)) if _program(demogen) else None
    folder = _parts_folder(os.environ.get("VEXMONT_SHOW_PARTS"))
    if folder:
        return ("copy", os.path.abspath(folder))
    program = _program(os.environ.get("VEXMONT_DEMOGEN"))
    if program:
        return ("demogen", os.path.abspath(program))
    for data in _data_folders():
        folder = _parts_folder(os.path.join(data, PARTS_FOLDER)) if data else None
        if folder:
            return ("copy", os.path.abspath(folder))
    program = _program(os.path.join(HERE, "..", "..", "..", "build", "release", "tools", "demogen", "demogen"))
    return ("demogen", os.path.abspath(program)) if program else None


def _write_fixed_parts(root, parts, report):
    how, where = parts
    if how == "demogen":
        result = subprocess.run([where, "--fixed", root], capture_output=True, text=True)
        if result.returncode != 0:
            report.error("demogen --fixed failed: %s" % result.stderr.strip())
        return
    try:
        shutil.copytree(where, root, dirs_exist_ok=True)
    except OSError as problem:
        report.error("the show's fixed parts could not be copied from %s: %s" % (where, problem))


def _number(value):
    return ("%.4f" % value).rstrip("0").rstrip(".")


def _block(classname, pairs):
    lines = ['{', '"classname" "<%s>"' % classname]
    lines += ['"%s" "<%s>"' % (key, value) for key, value in pairs]
    return "\n".join(lines + ["}", ""])


def _vector(values):
    return " ".join(_number(v) for v in values)


def _distances(point, bounds):
    """Nearest and farthest distance from `point` to the bounds' box."""
    low, high = bounds
    nearest = math.sqrt(sum(max(low[i] - point[i], 0.0, point[i] - high[i]) ** 2 for i in range(3)))
    farthest = math.sqrt(sum(max(abs(point[i] - low[i]), abs(point[i] - high[i])) ** 2 for i in range(3)))
    return nearest, farthest


def shadow_planes(exported):
    """EmiterNearPlane, EmiterFarPlane and EmiterFOV: the range from the
    first spot to the nearest and farthest corner of the scene's bounds
    (the 8-bit shadow form spends its 256 steps there, so the tighter the
    better), and the spot's cone."""
    low, high = exported.bounds
    size = max((high - low).length, 1.0)
    if not exported.spots:
        return max(1.0, size / 10.0), max(2.0, size * 3.0), 90.0
    _, position, _, cone = exported.spots[0]
    nearest, farthest = _distances(position, exported.bounds)
    far = max(farthest * 1.05, 2.0)
    near = max(1.0, 0.9 * nearest) if nearest > 0.0 else max(1.0, far / 20.0)
    return near, max(far, near + 1.0), max(1.0, min(180.0, cone))


def scene_script(scene_file, scene, exported):
    loop = max(exported.last_frame + 1, 2)
    engine = [("filename", scene_file), ("cameraname", exported.cameras[0]), ("frameloop", loop),
              ("clearback", 1), ("clearcolor", _vector(background_colour(scene)))]
    if exported.spots:
        engine += [("shadowrender", 1), ("shadowemiter", exported.spots[0][0])]
    near, far, fov = shadow_planes(exported)
    shadows = [("DepthSlopeScale", 2), ("DepthSlopeBias", 2), ("AlphaBias", 0),
               ("EmiterNearPlane", _number(near)), ("EmiterFarPlane", _number(far)), ("EmiterFOV", _number(fov))]
    return _block("engine", engine) + _block("ShadowParas", shadows)


def write_show(root, scene_path, scene, exported, parts, report):
    """Writes the show's files under `root`; `scene_path` is the exported
    .3ds file inside it; `parts` is what find_fixed_parts found."""
    _write_fixed_parts(root, parts, report)
    if report.has_errors():
        return
    name = os.path.splitext(os.path.basename(scene_path))[0]
    scene_file = os.path.relpath(os.path.abspath(scene_path), os.path.abspath(root)).replace(os.sep, "/")
    files = {
        "scripts/%s.txt" % name: scene_script(scene_file, scene, exported),
        "layouts/%s.txt" % name: '{\n"MainLayer" "<scripts/%s.txt>"\n}\n' % name,
        "timeline.mx": "# the exported scene, looping\n%d 0 layouts/%s.txt\n"
        % (max(exported.last_frame + 1, SHORTEST_LOOP), name),
    }
    for relative, text in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            out.write(text)
    report.info("show written in %s: vexmont -C %s" % (root, root))
