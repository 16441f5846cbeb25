# SPDX-License-Identifier: GPL-2.0-or-later
"""A playable show around one exported scene: the fixed pictures, font,
flares, panel and tunes from the sample-demo generator (demogen --fixed),
a scene script that looks through the scene's first camera, a layout and
a timeline that loops it. The script's ShadowParas fit the scene's size
as the first spot light sees it, and that spot casts the shadows."""

import math
import os
import shutil
import subprocess

from .materials import linear_to_display

# A still scene still loops over this many frames (ten seconds at 33).
SHORTEST_LOOP = 330
HERE = os.path.dirname(os.path.abspath(__file__))


def find_demogen(given=None):
    """The generator: as given, from VEXMONT_DEMOGEN, the release build of
    the source tree this add-on sits in, or on the PATH."""
    candidates = [given, os.environ.get("VEXMONT_DEMOGEN"),
                  os.path.join(HERE, "..", "..", "..", "build", "release", "tools", "demogen", "demogen"),
                  shutil.which("demogen")]
    for candidate in candidates:
        if candidate and os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return os.path.abspath(candidate)
    return None


def _number(value):
    return ("%.4f" % value).rstrip("0").rstrip(".")


def _block(classname, pairs):
    lines = ['{', '"classname" "<%s>"' % classname]
    lines += ['"%s" "<%s>"' % (key, value) for key, value in pairs]
    return "\n".join(lines + ["}", ""])


def _vector(values):
    return " ".join(_number(v) for v in values)


def background_colour(scene):
    world = scene.world
    if world is None:
        return (0.0, 0.0, 0.0)
    colour = world.color
    if world.use_nodes and world.node_tree is not None:
        for node in world.node_tree.nodes:
            if node.type == "BACKGROUND":
                colour = node.inputs["Color"].default_value
                break
    return tuple(linear_to_display(c) for c in colour[:3])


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


def write_show(root, scene_path, scene, exported, demogen, report):
    """Writes the show's files under `root`; `scene_path` is the exported
    .3ds file inside it."""
    if demogen is None:
        report.error("the sample-demo generator (demogen) was not found: build the project "
                     "(make run) or set VEXMONT_DEMOGEN; the show's fixed pictures and tunes are missing")
    else:
        result = subprocess.run([demogen, "--fixed", root], capture_output=True, text=True)
        if result.returncode != 0:
            report.error("demogen --fixed failed: %s" % result.stderr.strip())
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
