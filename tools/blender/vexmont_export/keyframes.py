# SPDX-License-Identifier: GPL-2.0-or-later
"""The keyframer: every object, camera, camera target, light and spot
target becomes a node with tracks sampled at each frame of the scene's
range (one key when a value never changes), Blender's first frame being
frame 0 of the file.

How the player reads the nodes, and so how they are written here:
  - an object node's matrix is its position, rotation and scale keys, put
    under its parent node's matrix; parents are given by node id;
  - rotation keys are relative: each key turns from the one before, and
    the first turns from no rotation at all;
  - cameras, targets and lights have world positions here (they are
    written without a parent), and a camera's roll turns its up vector
    (-sin r, 0, cos r) about the world's Y axis before the player aims it;
  - the field of view is drawn across both the width and the height of
    the screen."""

import math

from mathutils import Matrix, Quaternion, Vector

from . import chunks

MIRROR = Matrix.Scale(-1.0, 4, (1.0, 0.0, 0.0))
# How far ahead a camera or spot without a tracking target aims.
DEFAULT_AIM_DISTANCE = 10.0
AIM_CONSTRAINTS = {"TRACK_TO", "DAMPED_TRACK", "LOCKED_TRACK"}


def is_mirrored(matrix):
    return matrix.to_3x3().determinant() < 0.0


def node_matrix(world, mirrored):
    """The matrix the node carries: the world matrix, with the mirror that
    meshes.build_mesh put into the points taken back out."""
    return world @ MIRROR if mirrored else world


def aim_target(obj, world):
    """The point a camera or spot looks at: along its own -Z axis, as far
    away as its tracking target when it has one."""
    position = world.translation
    forward = -(world.to_3x3() @ Vector((0.0, 0.0, 1.0))).normalized()
    distance = DEFAULT_AIM_DISTANCE
    for constraint in obj.constraints:
        if constraint.type in AIM_CONSTRAINTS and constraint.target is not None and constraint.enabled:
            distance = max((constraint.target.matrix_world.translation - position).length, 1e-3)
            break
    return position + forward * distance


def camera_roll(world):
    """The roll, in degrees, whose up vector (-sin r, 0, cos r), put square
    to the view by the player's look-at, gives the camera's own up."""
    rotation = world.to_3x3().normalized()
    right = rotation @ Vector((1.0, 0.0, 0.0))
    up = rotation @ Vector((0.0, 1.0, 0.0))
    if abs(right.x) < 1e-6 and abs(right.z) < 1e-6:
        roll = math.atan2(-up.x, up.z)
    else:
        roll = math.atan2(right.z, right.x)
        if -math.sin(roll) * up.x + math.cos(roll) * up.z < 0.0:
            roll += math.pi
    return math.degrees(math.atan2(math.sin(roll), math.cos(roll)))


def field_of_view(camera_object, scene):
    """The horizontal angle of Blender's camera view, in degrees, as the
    render's size and the sensor fit frame it."""
    frame = camera_object.data.view_frame(scene=scene)
    half_width = max(abs(corner.x) for corner in frame)
    depth = abs(frame[0].z)
    return math.degrees(2.0 * math.atan2(half_width, depth))


def unwrap_degrees(values):
    """Removes the jumps of a whole turn between neighbours."""
    out = []
    for value in values:
        if out:
            while value - out[-1] > 180.0:
                value -= 360.0
            while value - out[-1] < -180.0:
                value += 360.0
        out.append(value)
    return out


def _same(a, b, tolerance=1e-6):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def keys_of(values):
    """Keys (frame, values) over the sampled frames: one key when nothing
    changes."""
    values = [tuple(float(c) for c in v) for v in values]
    if all(_same(v, values[0]) for v in values):
        return [(0, values[0])]
    return list(enumerate(values))


def axis_angle(q):
    q = q.normalized()
    if q.w < 0.0:
        q = -q
    angle = 2.0 * math.acos(max(-1.0, min(1.0, q.w)))
    s = math.sqrt(max(0.0, 1.0 - q.w * q.w))
    if s < 1e-9:
        return 0.0, (0.0, 0.0, 1.0)
    return angle, (q.x / s, q.y / s, q.z / s)


# The format's angles turn the other way round from Blender's about the
# same axis (the player and lib3ds read them alike): a key's quaternion is
# the inverse of Blender's.
ROTATION_SIGN = -1.0


def rotation_keys(rotations):
    """Relative keys: the first is the rotation itself, each later one the
    turn from the key before. The reader multiplies each key on the right
    of the ones before, in its inverted sense; in Blender's sense that is
    the turn q_i q_(i-1)^-1 taken on the left."""
    rotations = [q.normalized() for q in rotations]
    if all(abs(q.rotation_difference(rotations[0]).angle) < 1e-6 for q in rotations):
        rotations = rotations[:1]
    keys = []
    previous = Quaternion()
    for frame, q in enumerate(rotations):
        angle, axis = axis_angle(q @ previous.inverted())
        keys.append((frame, (ROTATION_SIGN * angle,) + axis))
        previous = q
    return keys


class Node:
    """One keyframer node: its chunk id, name, optional instance name,
    parent node and tracks (chunk id, keys)."""

    def __init__(self, chunk_id, name, instance=""):
        self.chunk_id = chunk_id
        self.name = name
        self.instance = instance
        self.parent = None
        self.tracks = []

    def chunk(self, node_id, ids):
        node = chunks.Chunk(self.chunk_id)
        node.child(chunks.NODE_ID).u16(node_id)
        parent = ids[id(self.parent)] if self.parent is not None else chunks.NO_PARENT
        node.child(chunks.NODE_HEADER).string(self.name).u16(0).u16(0).u16(parent)
        if self.instance:
            node.child(chunks.INSTANCE_NAME).string(self.instance)
        if self.chunk_id == chunks.OBJECT_NODE:
            node.child(chunks.PIVOT).floats(0.0, 0.0, 0.0)
        for track_id, keys in self.tracks:
            node.add(chunks.track_chunk(track_id, keys))
        return node


def object_node(name, is_dummy, local_matrices):
    """An object (or dummy) node from its matrices relative to its parent
    node, one per sampled frame."""
    node = Node(chunks.OBJECT_NODE, "$$$DUMMY" if is_dummy else name, name if is_dummy else "")
    positions, rotations, scales = [], [], []
    for matrix in local_matrices:
        location, rotation, scale = matrix.decompose()
        positions.append(location)
        rotations.append(rotation)
        scales.append(scale)
    node.tracks.append((chunks.POSITION_TRACK, keys_of(positions)))
    node.tracks.append((chunks.ROTATION_TRACK, rotation_keys(rotations)))
    node.tracks.append((chunks.SCALE_TRACK, keys_of(scales)))
    return node


def keyframer_chunk(nodes, last_frame):
    keyframer = chunks.Chunk(chunks.KEYFRAMER)
    keyframer.child(chunks.KEYFRAMER_HEADER).u16(5).string("").u32(last_frame + 1)
    keyframer.child(chunks.FRAMES).u32(0).u32(last_frame)
    ids = {id(node): index for index, node in enumerate(nodes)}
    for index, node in enumerate(nodes):
        keyframer.add(node.chunk(index, ids))
    return keyframer
