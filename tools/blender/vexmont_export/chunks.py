# SPDX-License-Identifier: GPL-2.0-or-later
"""Chunks of a .3ds file: a chunk is a 16-bit id, a 32-bit length that
counts its own six header bytes, its fields and then its sub-chunks, all
little-endian. A Chunk collects its fields and children and is measured
only when written, so chunks can be built in any order."""

import struct


class Chunk:
    def __init__(self, chunk_id):
        self.id = chunk_id
        self.parts = []  # bytes or Chunk, in file order

    def add(self, child):
        self.parts.append(child)
        return child

    def child(self, chunk_id):
        return self.add(Chunk(chunk_id))

    # Fields, written in the order they are added.
    def u16(self, value):
        self.parts.append(struct.pack("<H", value))
        return self

    def u32(self, value):
        self.parts.append(struct.pack("<I", value))
        return self

    def i32(self, value):
        self.parts.append(struct.pack("<i", value))
        return self

    def floats(self, *values):
        self.parts.append(struct.pack("<%df" % len(values), *values))
        return self

    def string(self, text):
        """A zero-terminated string; the names here are plain ASCII."""
        self.parts.append(text.encode("ascii", "replace") + b"\0")
        return self

    def raw(self, data):
        self.parts.append(bytes(data))
        return self

    def to_bytes(self):
        body = b"".join(p.to_bytes() if isinstance(p, Chunk) else p for p in self.parts)
        return struct.pack("<HI", self.id, 6 + len(body)) + body


# The ids this exporter writes.
MAIN = 0x4D4D
VERSION = 0x0002
EDITOR = 0x3D3D
MESH_VERSION = 0x3D3E
MASTER_SCALE = 0x0100
SOLID_BACKGROUND = 0x1200
USE_SOLID_BACKGROUND = 0x1201
AMBIENT_LIGHT = 0x2100
COLOR_FLOAT = 0x0010
COLOR_BYTE = 0x0011
LINEAR_COLOR_FLOAT = 0x0013
LINEAR_COLOR_BYTE = 0x0012
PERCENT_INT = 0x0030
MATERIAL = 0xAFFF
MATERIAL_NAME = 0xA000
MATERIAL_AMBIENT = 0xA010
MATERIAL_DIFFUSE = 0xA020
MATERIAL_SPECULAR = 0xA030
MATERIAL_SHININESS = 0xA040
MATERIAL_SHININESS_STRENGTH = 0xA041
MATERIAL_TRANSPARENCY = 0xA050
TEXTURE_MAP = 0xA200
MAP_FILE_NAME = 0xA300
NAMED_OBJECT = 0x4000
TRIANGLE_MESH = 0x4100
VERTICES = 0x4110
FACES = 0x4120
FACE_MATERIAL_GROUP = 0x4130
MAPPING = 0x4140
MESH_MATRIX = 0x4160
LIGHT = 0x4600
SPOT = 0x4610
CAMERA = 0x4700
CAMERA_RANGES = 0x4720
KEYFRAMER = 0xB000
OBJECT_NODE = 0xB002
CAMERA_NODE = 0xB003
CAMERA_TARGET_NODE = 0xB004
OMNI_NODE = 0xB005
SPOT_TARGET_NODE = 0xB006
SPOT_NODE = 0xB007
FRAMES = 0xB008
KEYFRAMER_HEADER = 0xB00A
NODE_HEADER = 0xB010
INSTANCE_NAME = 0xB011
PIVOT = 0xB013
POSITION_TRACK = 0xB020
ROTATION_TRACK = 0xB021
SCALE_TRACK = 0xB022
FOV_TRACK = 0xB023
ROLL_TRACK = 0xB024
COLOR_TRACK = 0xB025
HOTSPOT_TRACK = 0xB027
FALLOFF_TRACK = 0xB028
NODE_ID = 0xB030

NO_PARENT = 0xFFFF


def color_chunk(chunk_id, rgb):
    """A material colour: the 8-bit form and its linear twin, as the
    editor writes them."""
    wrapper = Chunk(chunk_id)
    as_bytes = bytes(max(0, min(255, int(round(c * 255.0)))) for c in rgb)
    wrapper.child(COLOR_BYTE).raw(as_bytes)
    wrapper.child(LINEAR_COLOR_BYTE).raw(as_bytes)
    return wrapper


def percent_chunk(chunk_id, percent):
    wrapper = Chunk(chunk_id)
    wrapper.child(PERCENT_INT).raw(struct.pack("<h", int(round(percent))))
    return wrapper


def track_chunk(chunk_id, keys):
    """A keyframe track: flags, eight unused bytes, the key count, then per
    key its frame, a zero flag word (no tension, continuity, bias or
    easing) and its values. `keys` is a list of (frame, tuple of floats)."""
    track = Chunk(chunk_id)
    track.u16(0).raw(b"\0" * 8).u32(len(keys))
    for frame, values in keys:
        track.i32(frame).u16(0).floats(*values)
    return track
