# SPDX-License-Identifier: GPL-2.0-or-later
"""The whole .3ds file of one Blender scene: the objects it can carry,
sampled over the scene's frame range, written as the editor section
(materials, meshes, lights, cameras at the first frame) and the keyframer
(their motion). Also measures what the show writer needs: the scene's
bounds and the spot lights' positions."""

import math
import os

from mathutils import Matrix, Vector

from . import chunks, keyframes, lighting, meshes
from .materials import Materials, Pictures
from .names import OBJECT_NAME_LIMIT, UniqueNames
from .report import ExportError

LIGHT_KINDS = {"POINT", "SPOT", "SUN"}


class Exported:
    """What was written, for the show writer and the report."""

    def __init__(self):
        self.cameras = []      # exported names, the scene's active camera first
        self.spots = []        # (name, position, target, cone in degrees) at the first frame
        self.bounds = None     # (min Vector, max Vector) of every mesh over all frames
        self.last_frame = 0
        self.mesh_count = 0


def show_root_of(path):
    """The show folder of a scene file: the folder above "scenes/", or the
    file's own folder."""
    folder = os.path.dirname(os.path.abspath(path))
    return os.path.dirname(folder) if os.path.basename(folder).lower() == "scenes" else folder


def _kind(obj):
    if obj.type == "MESH":
        return "mesh"
    if obj.type == "EMPTY":
        return "dummy"
    if obj.type == "CAMERA":
        return "camera"
    if obj.type == "LIGHT" and obj.data.type in LIGHT_KINDS:
        return "light"
    return None


def _chosen_objects(scene, report):
    chosen = []
    for obj in scene.objects:
        if obj.hide_render:
            continue
        kind = _kind(obj)
        if kind is None:
            what = "%s light" % obj.data.type.lower() if obj.type == "LIGHT" else obj.type.lower()
            report.warning("object %s: the player has no %s; left out" % (obj.name, what))
            continue
        if obj.type == "EMPTY" and obj.instance_type == "COLLECTION" and obj.instance_collection is not None:
            report.warning("object %s: the collection it shows is not exported, only the empty (Object > Apply > "
                           "Make Instances Real makes its objects real)" % obj.name)
        chosen.append(obj)
    cameras = [o for o in chosen if o.type == "CAMERA"]
    if not cameras:
        raise ExportError("the scene has no camera: the player needs one (and its keyframes) to show anything")
    if not any(o.type == "MESH" for o in chosen):
        raise ExportError("the scene has no mesh object to show")
    if scene.camera in cameras:  # the active camera becomes the file's first
        chosen.remove(scene.camera)
        chosen.insert(0, scene.camera)
    return chosen


def _parent_first(objects):
    """Mesh and empty objects with every exported ancestor before them."""
    placed, order = set(), []

    def visit(obj):
        if obj.name in placed:
            return
        if obj.parent is not None and obj.parent in objects:
            visit(obj.parent)
        placed.add(obj.name)
        order.append(obj)

    for obj in objects:
        visit(obj)
    return order


def _exported_parent(obj, nodes_by_object):
    parent = obj.parent
    while parent is not None and parent.name not in nodes_by_object:
        parent = parent.parent
    return parent


class _Samples:
    """World matrices (and camera values) of every chosen object at every
    frame of the scene's range."""

    def __init__(self, scene, objects):
        self.frames = list(range(scene.frame_start, scene.frame_end + 1)) or [scene.frame_start]
        self.world = {o.name: [] for o in objects}
        self.targets = {o.name: [] for o in objects if o.type in ("CAMERA", "LIGHT")}
        self.fov = {o.name: [] for o in objects if o.type == "CAMERA"}
        self.corners = []
        current = scene.frame_current
        for frame in self.frames:
            scene.frame_set(frame)
            for obj in objects:
                world = obj.matrix_world.copy()
                self.world[obj.name].append(world)
                if obj.name in self.targets:
                    self.targets[obj.name].append(keyframes.aim_target(obj, world))
                if obj.type == "CAMERA":
                    self.fov[obj.name].append(keyframes.field_of_view(obj, scene))
                if obj.type == "MESH":
                    self.corners.extend(world @ Vector(c) for c in obj.bound_box)
        scene.frame_set(current)


def _file_name(names, obj, report):
    name = names.take(obj.name)
    if name != obj.name:
        report.info("%s is named %s in the file (names there are unique, ASCII, at most %d characters)"
                    % (obj.name, name, OBJECT_NAME_LIMIT))
    return name


def _bounds(points):
    low = Vector(tuple(min(p[i] for p in points) for i in range(3)))
    high = Vector(tuple(max(p[i] for p in points) for i in range(3)))
    return low, high


def _mesh_nodes(objects, samples, names, materials, report, editor, nodes):
    """Meshes and empties: their geometry into the editor section, their
    nodes (parents first) into `nodes`. Returns the number of meshes."""
    node_of, mirrored_of, count = {}, {}, 0
    for obj in _parent_first([o for o in objects if o.type in ("MESH", "EMPTY")]):
        worlds = samples.world[obj.name]
        mirrored = keyframes.is_mirrored(worlds[0])
        if any(keyframes.is_mirrored(w) != mirrored for w in worlds):
            report.warning("object %s: its scale changes sign during the animation; the mirror of the first frame "
                           "is kept" % obj.name)
        name = _file_name(names, obj, report)
        if obj.type == "MESH":
            record = meshes.build_mesh(obj, name, mirrored, materials, report)
            if record is None:
                continue
            editor.add(meshes.mesh_chunk(record))
            count += 1
        parent = _exported_parent(obj, node_of)
        own = [keyframes.node_matrix(w, mirrored) for w in worlds]
        if parent is not None:
            above = [keyframes.node_matrix(w, mirrored_of[parent.name]) for w in samples.world[parent.name]]
            own = [a.inverted_safe() @ m for a, m in zip(above, own)]
        _check_shear(obj, own, report)
        node = keyframes.object_node(name, obj.type == "EMPTY", own)
        node.parent = node_of.get(parent.name) if parent is not None else None
        node_of[obj.name] = node
        mirrored_of[obj.name] = mirrored
        nodes.append(node)
    return count


def _check_shear(obj, matrices, report):
    for matrix in matrices:
        location, rotation, scale = matrix.decompose()
        rebuilt = Matrix.LocRotScale(location, rotation, scale)
        if max(abs(rebuilt[r][c] - matrix[r][c]) for r in range(3) for c in range(4)) > 1e-4:
            report.warning("object %s: sheared under a non-uniformly scaled parent; the player cannot shear it"
                           % obj.name)
            return


def _camera(obj, name, samples, editor, nodes):
    worlds = samples.world[obj.name]
    targets = samples.targets[obj.name]
    fovs = samples.fov[obj.name]
    rolls = keyframes.unwrap_degrees([keyframes.camera_roll(w) for w in worlds])
    named = editor.child(chunks.NAMED_OBJECT).string(name)
    camera = named.child(chunks.CAMERA)
    camera.floats(*worlds[0].translation).floats(*targets[0]).floats(rolls[0], 2400.0 / fovs[0])
    camera.child(chunks.CAMERA_RANGES).floats(obj.data.clip_start, obj.data.clip_end)
    node = keyframes.Node(chunks.CAMERA_NODE, name)
    node.tracks.append((chunks.POSITION_TRACK, keyframes.keys_of([w.translation for w in worlds])))
    node.tracks.append((chunks.FOV_TRACK, keyframes.keys_of([(f,) for f in fovs])))
    node.tracks.append((chunks.ROLL_TRACK, keyframes.keys_of([(r,) for r in rolls])))
    target = keyframes.Node(chunks.CAMERA_TARGET_NODE, name)
    target.tracks.append((chunks.POSITION_TRACK, keyframes.keys_of(targets)))
    nodes.extend([node, target])


def _light_view(obj, samples):
    cone = math.degrees(obj.data.spot_size) if obj.data.type == "SPOT" else 180.0
    return lighting.LightView(obj.data, samples.world[obj.name][0].translation, samples.targets[obj.name][0], cone)


def _light(obj, name, samples, bounds, colour, report, editor, nodes, exported):
    light = obj.data
    worlds = samples.world[obj.name]
    if light.type == "SUN":
        # The player's omni lights shine from the direction of their
        # position, as a sun does.
        reach = max((bounds[1] - bounds[0]).length, 10.0)
        positions = [(w.to_3x3() @ Vector((0.0, 0.0, 1.0))).normalized() * reach for w in worlds]
        report.info("sun %s: written as an omni light shining from its direction" % obj.name)
    else:
        positions = [w.translation.copy() for w in worlds]
        if light.type == "POINT":
            report.info("point light %s: the player lights from the direction of its position seen from the "
                        "origin (as a sun), not from a point" % obj.name)
    targets = samples.targets[obj.name]
    named = editor.child(chunks.NAMED_OBJECT).string(name)
    part = named.child(chunks.LIGHT).floats(*positions[0])
    part.child(chunks.COLOR_FLOAT).floats(*colour)
    is_spot = light.type == "SPOT"
    node = keyframes.Node(chunks.SPOT_NODE if is_spot else chunks.OMNI_NODE, name)
    node.tracks.append((chunks.POSITION_TRACK, keyframes.keys_of(positions)))
    node.tracks.append((chunks.COLOR_TRACK, [(0, colour)]))
    nodes.append(node)
    if not is_spot:
        return
    # The player lights a spot's hotspot as its cone's half angle (and no
    # wider than 90 degrees); Blender's Spot Size is the whole angle.
    cone = math.degrees(light.spot_size)
    hotspot = falloff = cone / 2.0
    part.child(chunks.SPOT).floats(*targets[0]).floats(hotspot, falloff)
    node.tracks.append((chunks.HOTSPOT_TRACK, [(0, (hotspot,))]))
    node.tracks.append((chunks.FALLOFF_TRACK, [(0, (falloff,))]))
    node.tracks.append((chunks.ROLL_TRACK, [(0, (0.0,))]))
    target = keyframes.Node(chunks.SPOT_TARGET_NODE, name)
    target.tracks.append((chunks.POSITION_TRACK, keyframes.keys_of(targets)))
    nodes.append(target)
    exported.spots.append((name, positions[0], targets[0], cone))


def _mesh_centres(objects, samples):
    """Each mesh's middle at the first frame, where the lights are fitted."""
    centres = []
    for obj in objects:
        if obj.type == "MESH":
            middle = sum((Vector(c) for c in obj.bound_box), Vector()) / 8.0
            centres.append(samples.world[obj.name][0] @ middle)
    return centres


def _background(scene, editor):
    """The World as the file's solid background and ambient light."""
    world = lighting.world_colour(scene)
    shown = lighting.background_colour(scene)
    background = editor.child(chunks.SOLID_BACKGROUND)
    background.child(chunks.COLOR_FLOAT).floats(*shown)
    background.child(chunks.LINEAR_COLOR_FLOAT).floats(*shown)
    editor.child(chunks.USE_SOLID_BACKGROUND)
    editor.child(chunks.AMBIENT_LIGHT).child(chunks.COLOR_FLOAT).floats(*shown)
    return world


def _mention_texinfo(path, report):
    """The player takes a material's values from the scene's texinfo file
    once that has a block for it, so a re-exported colour or picture would
    not show: say so instead of deleting what may hold hand edits."""
    folder, stem = os.path.dirname(os.path.abspath(path)), os.path.splitext(os.path.basename(path))[0]
    for name in os.listdir(folder):
        if name.lower() == (stem + ".tex").lower():
            report.info("%s exists from an earlier run: its blocks win over the exported materials; delete a "
                        "material's block (or the file) for the exported values to show" % name)


def write_scene(scene, path, data_folder, report):
    """Writes `scene` to `path`; pictures go to `data_folder`. Returns an
    Exported."""
    objects = _chosen_objects(scene, report)
    samples = _Samples(scene, objects)
    exported = Exported()
    exported.last_frame = len(samples.frames) - 1
    exported.bounds = _bounds(samples.corners) if samples.corners else (Vector(), Vector())
    names = UniqueNames(OBJECT_NAME_LIMIT)
    materials = Materials(Pictures(data_folder, report), report)

    editor = chunks.Chunk(chunks.EDITOR)
    editor.child(chunks.MESH_VERSION).u32(3)
    editor.child(chunks.MASTER_SCALE).floats(1.0)
    geometry = chunks.Chunk(chunks.EDITOR)  # named objects, after the materials
    nodes = []
    exported.mesh_count = _mesh_nodes(objects, samples, names, materials, report, geometry, nodes)
    if exported.mesh_count == 0:
        raise ExportError("no mesh could be written")
    world = _background(scene, editor)
    lit = [o for o in objects if o.type == "LIGHT"]
    light = lighting.Lighting(world, [_light_view(o, samples) for o in lit], _mesh_centres(objects, samples))
    for obj in objects:
        if obj.type == "CAMERA":
            name = _file_name(names, obj, report)
            exported.cameras.append(name)
            _camera(obj, name, samples, geometry, nodes)
        elif obj.type == "LIGHT":
            _light(obj, _file_name(names, obj, report), samples, exported.bounds, light.colours[lit.index(obj)],
                   report, geometry, nodes, exported)
    if scene.view_settings.view_transform != "Standard":
        report.info("the view transform is %s: the player shows colours as Blender's Standard view transform does "
                    "(Render Properties > Color Management)" % scene.view_settings.view_transform)
    for material in materials.chunks(light):
        editor.add(material)
    editor.parts.extend(geometry.parts)

    main = chunks.Chunk(chunks.MAIN)
    main.child(chunks.VERSION).u32(3)
    main.add(editor)
    main.add(keyframes.keyframer_chunk(nodes, exported.last_frame))
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as out:
        out.write(main.to_bytes())
    _mention_texinfo(path, report)
    report.info("%s: %d meshes, %d cameras, %d lights, frames 0..%d"
                % (os.path.basename(path), exported.mesh_count, len(exported.cameras),
                   sum(1 for o in objects if o.type == "LIGHT"), exported.last_frame))
    return exported
