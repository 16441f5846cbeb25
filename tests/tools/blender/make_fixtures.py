# SPDX-License-Identifier: GPL-2.0-or-later
"""Run by Blender: blender -b --factory-startup --python make_fixtures.py -- OUT DEMOGEN ADDON_ZIP

Installs the exporter add-on from its zip (as a maker would, into the
user folder BLENDER_USER_SCRIPTS points at), builds two small scenes and
exports each through File > Export's operator:
  OUT/show/       the objects scene and a show around it: a moved and
                  scaled box, a parent turning with its child, an empty
                  carrying a box, a turn of 360 degrees in four keys, a
                  mirrored copy, a flat-shaded box with a Targa picture, a
                  textured plane with a long picture name, a zooming Track
                  To camera, a spot and a point light, plus what cannot be
                  expressed (an unapplied modifier, two UV maps, an area
                  light);
  OUT/marker/     one small box crossing a still camera's view;
  OUT/colours/    coloured boxes, a sphere and a cylinder on a checkered
                  floor under a sun and a spot, in a World of its own, at
                  two light strengths (scenes/colours.3ds, scenes/bright.3ds),
                  with Blender's own pictures of it (Cycles) at the frames
                  the colour check compares (OUT/colours-FRAME-NAME.png) and
                  a picture of which object covers which pixel
                  (OUT/colours-FRAME-mask.png, each in its OBJECT_IDS colour).
Each scene is saved as OUT/NAME.blend for the headless route's test. For
each it writes Blender's own answer as JSON (OUT/NAME-expected.json):
per sampled frame every mesh's loops in world space (point and normal),
each camera's position and aim, and where the camera sees each mesh's
middle (0..1 across and up the camera's frame)."""

import json
import math
import os
import sys

import bpy
from bpy_extras.object_utils import world_to_camera_view
from mathutils import Vector

OUT, DEMOGEN, ADDON_ZIP = sys.argv[sys.argv.index("--") + 1:][:3]
FRAMES = [1, 6, 11, 16, 21, 26, 31, 36, 41]


def empty_scene(name):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.name = name
    scene.frame_start, scene.frame_end = 1, 41
    scene.render.resolution_x = scene.render.resolution_y = 480
    return scene


def box(name, location, size=2.0):
    bpy.ops.mesh.primitive_cube_add(size=size, location=location)
    obj = bpy.context.active_object
    obj.name = obj.data.name = name
    return obj


def material(name, colour, image=None):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = colour
    if image is not None:
        texture = mat.node_tree.nodes.new("ShaderNodeTexImage")
        texture.image = image
        mat.node_tree.links.new(texture.outputs["Color"], bsdf.inputs["Base Color"])
    return mat


def key(obj, frame, **values):
    for attribute, value in values.items():
        setattr(obj, attribute, value)
        obj.keyframe_insert(attribute, frame=frame)


def track_to(obj, target):
    constraint = obj.constraints.new("TRACK_TO")
    constraint.target = target
    constraint.track_axis = "TRACK_NEGATIVE_Z"
    constraint.up_axis = "UP_Y"


RED, BLUE = (1.0, 0.2, 0.1, 1.0), (0.1, 0.3, 1.0, 1.0)


def stripes(x, y):
    return RED if (x // 8) % 2 else BLUE


def red_corner(x, y):
    """Red in the top-right quarter only: any flip of the mapping shows."""
    return RED if x >= 16 and y >= 16 else BLUE


def picture_file(folder, name, file_format, pattern=stripes):
    """A picture saved to a file and loaded back, as a maker's would be.
    Blender's pixels start at the bottom-left corner."""
    os.makedirs(folder, exist_ok=True)
    image = bpy.data.images.new("stripes", 32, 32)
    image.pixels = [c for y in range(32) for x in range(32) for c in pattern(x, y)]
    image.filepath_raw = os.path.join(folder, name)
    image.file_format = file_format
    image.save()
    bpy.data.images.remove(image)
    return bpy.data.images.load(os.path.join(folder, name))


def objects_scene():
    scene = empty_scene("objects")
    moved = box("Moved", (4.0, 0.0, 1.0))
    moved.rotation_euler = (0.3, 0.0, math.radians(30))
    moved.scale = (1.0, 2.0, 0.5)
    key(moved, 1, location=(4.0, 0.0, 1.0))
    key(moved, 41, location=(6.0, 3.0, 2.0))

    parent = box("Parent", (-4.0, 0.0, 0.0))
    key(parent, 1, rotation_euler=(0.0, 0.0, 0.0))
    key(parent, 41, rotation_euler=(0.0, 0.0, math.radians(90)))
    child = box("Child", (0.0, 0.0, 0.0), size=1.0)
    child.parent = parent
    child.location = (0.0, 3.0, 1.0)
    child.rotation_euler = (0.0, math.radians(20), 0.0)

    bpy.ops.object.empty_add(location=(-8.0, 6.0, 1.0))  # an empty as a parent: a dummy node
    pivot = bpy.context.active_object
    pivot.name = "Pivot"
    key(pivot, 1, rotation_euler=(0.0, 0.0, 0.0))
    key(pivot, 41, rotation_euler=(0.0, math.radians(30), math.radians(120)))
    orbiter = box("Orbiter", (0.0, 0.0, 0.0), size=0.8)
    orbiter.parent = pivot
    orbiter.location = (2.0, 0.0, 0.0)

    turn = box("Turn", (0.0, 6.0, 0.0), size=1.0)
    for v in turn.data.vertices:  # the geometry beside its origin, so the turn shows
        v.co.x += 1.5
    for i, degrees in enumerate((0, 90, 180, 270, 360)):
        key(turn, 1 + 10 * i, rotation_euler=(0.0, 0.0, math.radians(degrees)))
    for fcurve in turn.animation_data.action.fcurves:
        for point in fcurve.keyframe_points:
            point.interpolation = "LINEAR"

    wedge = box("Wedge", (0.0, -6.0, 0.0))
    for v in wedge.data.vertices:  # leaning over: a mirror shows, and every face stays flat
        if v.co.z > 0.0:
            v.co += Vector((1.0, 0.5, 0.0))
    wedge.rotation_euler = (0.0, 0.0, 0.4)
    copy = wedge.copy()
    copy.data = wedge.data.copy()
    copy.name = copy.data.name = "MirrorCopy"
    copy.location = (3.0, -6.0, 0.0)
    copy.scale = (-1.0, 1.0, 1.0)
    scene.collection.objects.link(copy)

    flat = box("Flat", (-4.0, -6.0, 0.0))
    flat.data.polygons.foreach_set("use_smooth", [False] * len(flat.data.polygons))
    # A picture the player cannot read: written as PNG.
    targa = picture_file(os.path.join(OUT, "pictures"), "brick wall.tga", "TARGA")
    flat.data.materials.append(material("Bricks", (1, 1, 1, 1), targa))

    bpy.ops.mesh.primitive_plane_add(size=4.0, location=(0.0, 0.0, -2.0))
    plane = bpy.context.active_object
    plane.name = plane.data.name = "Plane"
    picture = picture_file(os.path.join(OUT, "pictures"), "a_very_long_picture_name_for_the_plane.png", "PNG")
    plane.data.materials.append(material("Striped", (1, 1, 1, 1), picture))
    moved.data.materials.append(material("Red", (0.8, 0.05, 0.05, 1)))

    # What the format cannot hold: reported, not dropped silently.
    modded = box("Modded", (8.0, -6.0, 0.0), size=1.0)
    modded.modifiers.new("Smooth", "SUBSURF")
    twouv = box("TwoUV", (8.0, 6.0, 0.0), size=1.0)
    twouv.data.uv_layers.new(name="Second")
    bpy.ops.object.light_add(type="AREA", location=(0.0, 0.0, 12.0))
    bpy.context.active_object.name = "Area"

    bpy.ops.object.empty_add(location=(0.0, 0.0, 0.0))
    aim = bpy.context.active_object
    aim.name = "Aim"
    bpy.ops.object.camera_add(location=(0.0, -24.0, 16.0))
    camera = bpy.context.active_object
    camera.name = "Camera"
    track_to(camera, aim)
    key(camera, 1, location=(0.0, -24.0, 16.0))
    key(camera, 41, location=(10.0, -22.0, 12.0))
    camera.data.lens = 50.0  # a zoom: the field of view is keyed too
    camera.data.keyframe_insert("lens", frame=1)
    camera.data.lens = 35.0
    camera.data.keyframe_insert("lens", frame=41)
    key(aim, 1, location=(0.0, 0.0, 0.0))
    key(aim, 41, location=(1.0, 1.0, 0.0))
    scene.camera = camera
    bpy.ops.object.light_add(type="SPOT", location=(2.0, -8.0, 14.0))
    spot = bpy.context.active_object
    spot.name = "Spot"
    track_to(spot, aim)
    bpy.ops.object.light_add(type="POINT", location=(-6.0, 4.0, 9.0))
    bpy.context.active_object.name = "Lamp"
    return scene


def marker_scene():
    scene = empty_scene("marker")
    marker = box("Marker", (-6.0, 0.0, 2.0), size=0.6)
    key(marker, 1, location=(-6.0, 0.0, 2.0))
    key(marker, 41, location=(6.0, 4.0, -3.0))
    for fcurve in marker.animation_data.action.fcurves:
        for point in fcurve.keyframe_points:
            point.interpolation = "LINEAR"
    bpy.ops.mesh.primitive_plane_add(size=8.0, location=(12.0, 12.0, 3.0), rotation=(math.radians(90), 0.0, 0.0))
    card = bpy.context.active_object
    card.name = card.data.name = "Card"
    picture = picture_file(os.path.join(OUT, "pictures"), "corner.png", "PNG", red_corner)
    card.data.materials.append(material("Corner", (1, 1, 1, 1), picture))
    # Tilted sideways as well: the roll must come through.
    bpy.ops.object.camera_add(location=(3.0, -30.0, 8.0), rotation=(math.radians(80), math.radians(12), math.radians(8)))
    camera = bpy.context.active_object
    camera.name = "Camera"
    camera.data.lens = 35.0
    scene.camera = camera
    return scene


# The colour scene: (name, base colour, shape, place, size).
COLOUR_OBJECTS = [
    ("RedBox", (0.6, 0.03, 0.03, 1.0), "box", (-3.0, 1.0, 1.0), 2.0),
    ("YellowBox", (0.6, 0.5, 0.03, 1.0), "box", (2.5, 2.0, 1.0), 2.0),
    ("Sphere", (0.04, 0.45, 0.05, 1.0), "sphere", (-0.5, -2.0, 1.0), 1.0),
    ("Cylinder", (0.04, 0.08, 0.55, 1.0), "cylinder", (3.5, -2.5, 1.0), 0.8),
]
# Each object's colour on the mask picture (Floor included).
OBJECT_IDS = {"Floor": (1, 1, 1), "RedBox": (1, 0, 0), "YellowBox": (1, 1, 0), "Sphere": (0, 1, 0),
              "Cylinder": (0, 0, 1)}
# Light strengths: the sun's W/m2 and the spot's W, dim and bright.
STRENGTHS = {"colours": (0.8, 500.0), "bright": (1.4, 900.0)}
COLOUR_FRAMES = {"colours": (1, 21), "bright": (1,)}


def checker(x, y):
    return (0.05, 0.1, 0.7, 1.0) if (x // 8 + y // 8) % 2 else (0.9, 0.9, 0.9, 1.0)


def colours_scene():
    scene = empty_scene("colours")
    scene.frame_end = 21
    scene.view_settings.view_transform = "Standard"  # as the player shows colours
    bpy.ops.mesh.primitive_plane_add(size=16.0, location=(0.0, 0.0, 0.0))
    floor = bpy.context.active_object
    floor.name = floor.data.name = "Floor"
    picture = picture_file(os.path.join(OUT, "pictures"), "checker.png", "PNG", checker)
    floor.data.materials.append(material("Checker", (1, 1, 1, 1), picture))
    for name, colour, shape, place, size in COLOUR_OBJECTS:
        if shape == "box":
            obj = box(name, place, size)
        elif shape == "sphere":
            bpy.ops.mesh.primitive_uv_sphere_add(radius=size, location=place)
            obj = bpy.context.active_object
            bpy.ops.object.shade_smooth()
        else:
            bpy.ops.mesh.primitive_cylinder_add(radius=size, depth=2.0, location=place)
            obj = bpy.context.active_object
        obj.name = obj.data.name = name
        obj.data.materials.append(material(name, colour))
    world = bpy.data.worlds.new("Dusk")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.02, 0.025, 0.04, 1.0)
    scene.world = world
    bpy.ops.object.empty_add(location=(0.0, 0.0, 0.5))
    aim = bpy.context.active_object
    aim.name = "Aim"
    bpy.ops.object.camera_add(location=(-2.0, -13.0, 9.0))
    camera = bpy.context.active_object
    camera.name = "Camera"
    camera.data.lens = 30.0
    track_to(camera, aim)
    key(camera, 1, location=(-2.0, -13.0, 9.0))
    key(camera, 21, location=(6.0, -11.0, 7.0))
    scene.camera = camera
    bpy.ops.object.light_add(type="SUN", rotation=(math.radians(40), 0.0, math.radians(-30)))
    bpy.context.active_object.name = "Sun"
    bpy.ops.object.light_add(type="SPOT", location=(3.0, -5.0, 9.0))
    spot = bpy.context.active_object
    spot.name = "Spot"
    spot.data.spot_size = math.radians(70)
    track_to(spot, aim)
    return scene


def set_strengths(scene, sun, spot):
    scene.objects["Sun"].data.energy = sun
    scene.objects["Spot"].data.energy = spot


def render_cycles(scene, path, samples):
    render = scene.render
    render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = samples
    scene.cycles.use_denoising = False
    for layer in scene.view_layers:
        layer.cycles.use_denoising = False
    scene.view_settings.view_transform = "Standard"
    # The player stretches its square view over a 4:3 frame.
    render.resolution_x, render.resolution_y = 320, 240
    render.pixel_aspect_x, render.pixel_aspect_y = 3, 4
    render.image_settings.file_format = "PNG"
    render.image_settings.color_mode = "RGB"
    render.filepath = path
    bpy.ops.render.render(write_still=True)


def render_mask(scene, frames):
    """Each object in its OBJECT_IDS colour, unlit, without smoothing of
    the edges, on black."""
    kept = {obj.name: list(obj.data.materials) for obj in scene.objects if obj.type == "MESH"}
    world_colour = scene.world.node_tree.nodes["Background"].inputs["Color"].default_value[:]
    scene.world.node_tree.nodes["Background"].inputs["Color"].default_value = (0, 0, 0, 1)
    scene.render.filter_size = 0.01
    for name, colour in OBJECT_IDS.items():
        flat = bpy.data.materials.new("mask " + name)
        flat.use_nodes = True
        nodes = flat.node_tree.nodes
        nodes.remove(nodes["Principled BSDF"])
        emission = nodes.new("ShaderNodeEmission")
        emission.inputs["Color"].default_value = (*colour, 1.0)
        flat.node_tree.links.new(emission.outputs["Emission"], nodes["Material Output"].inputs["Surface"])
        scene.objects[name].data.materials[0] = flat
    for frame in frames:
        scene.frame_set(frame)
        render_cycles(scene, os.path.join(OUT, "colours-%d-mask.png" % (frame - 1)), 1)
    for name, materials in kept.items():
        scene.objects[name].data.materials[0] = materials[0]
    scene.world.node_tree.nodes["Background"].inputs["Color"].default_value = world_colour
    scene.render.filter_size = 1.5


def export_colours(scene):
    """Both strengths into one show, Blender's pictures of each, and the
    masks (the camera moves, the objects do not)."""
    for name, (sun, spot) in STRENGTHS.items():
        set_strengths(scene, sun, spot)
        path = os.path.join(OUT, "colours", "scenes", name + ".3ds")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        bpy.ops.export_scene.vexmont_3ds(filepath=path, write_show=True)
        for frame in COLOUR_FRAMES[name]:
            scene.frame_set(frame)
            render_cycles(scene, os.path.join(OUT, "colours-%d-%s.png" % (frame - 1, name)), 12)
    render_mask(scene, COLOUR_FRAMES["colours"])


def world_loops(obj):
    mesh = obj.data
    mesh.calc_normals_split()
    world = obj.matrix_world
    normal_matrix = world.to_3x3().inverted().transposed()
    out = []
    for loop in mesh.loops:
        p = world @ mesh.vertices[loop.vertex_index].co
        n = (normal_matrix @ loop.normal).normalized()
        out.append([p.x, p.y, p.z, n.x, n.y, n.z])
    return out


def texture_probes(scene):
    """Where the camera sees the middle of each quarter of the card's
    picture, and the colour there (red in the top-right quarter)."""
    card, camera = scene.objects.get("Card"), scene.camera
    if card is None:
        return []
    mesh = card.data
    corners = {tuple(round(c) for c in mesh.uv_layers.active.data[i].uv): mesh.vertices[l.vertex_index].co
               for i, l in enumerate(mesh.loops)}
    probes = []
    for u, v in ((0.75, 0.75), (0.25, 0.75), (0.75, 0.25), (0.25, 0.25)):
        local = (corners[(0, 0)] * (1 - u) * (1 - v) + corners[(1, 0)] * u * (1 - v) +
                 corners[(0, 1)] * (1 - u) * v + corners[(1, 1)] * u * v)
        view = world_to_camera_view(scene, camera, card.matrix_world @ local)
        probes.append([view.x, view.y, "red" if u > 0.5 and v > 0.5 else "blue"])
    return probes


def expected(scene):
    """Blender's answer at every sampled frame (file frame = Blender frame - 1)."""
    answer = {}
    for frame in FRAMES:
        scene.frame_set(frame)
        meshes, cameras = {}, {}
        for obj in scene.objects:
            if obj.type == "MESH":
                meshes[obj.name] = world_loops(obj)
        for obj in scene.objects:
            if obj.type != "CAMERA":
                continue
            world = obj.matrix_world
            forward = -(world.to_3x3() @ Vector((0, 0, 1))).normalized()
            seen = {}
            for name, loops in meshes.items():
                points = [Vector(l[:3]) for l in loops]
                middle = (Vector([min(p[i] for p in points) for i in range(3)]) +
                          Vector([max(p[i] for p in points) for i in range(3)])) / 2
                view = world_to_camera_view(scene, obj, middle)
                seen[name] = [view.x, view.y, list(middle)]
            aim = [c for c in obj.constraints if c.type == "TRACK_TO"]
            cameras[obj.name] = {
                "position": list(world.translation), "forward": list(forward),
                "up": list((world.to_3x3() @ Vector((0, 1, 0))).normalized()),
                "aim": list(aim[0].target.matrix_world.translation) if aim else None, "seen": seen}
        lights = {}
        for obj in scene.objects:
            if obj.type == "LIGHT" and obj.data.type in ("POINT", "SPOT"):
                world = obj.matrix_world
                lights[obj.name] = {"position": list(world.translation), "spot": obj.data.type == "SPOT",
                                    "forward": list(-(world.to_3x3() @ Vector((0, 0, 1))).normalized())}
        answer[str(frame - 1)] = {"meshes": meshes, "cameras": cameras, "lights": lights,
                                  "probes": texture_probes(scene)}
    return answer


def export(scene, folder, name):
    path = os.path.join(OUT, folder, "scenes", name + ".3ds")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.vexmont_3ds(filepath=path, write_show=True)
    bpy.ops.wm.save_as_mainfile(filepath=os.path.join(OUT, folder + ".blend"))
    with open(os.path.join(OUT, folder + "-expected.json"), "w") as out:
        json.dump(expected(scene), out)


def install_addon():
    bpy.ops.preferences.addon_install(filepath=ADDON_ZIP, overwrite=True)
    bpy.ops.preferences.addon_enable(module="vexmont_export")


os.environ["VEXMONT_DEMOGEN"] = DEMOGEN
for build, folder in ((objects_scene, "show"), (marker_scene, "marker")):
    scene = build()
    install_addon()  # the factory reset of each scene unloads add-ons
    export(scene, folder, folder)
scene = colours_scene()
install_addon()
export_colours(scene)
