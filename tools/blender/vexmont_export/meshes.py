# SPDX-License-Identifier: GPL-2.0-or-later
"""Meshes in the form the player draws them. The player computes one
normal per vertex, averaged over the faces that share it, so a vertex is
written once per distinct normal Blender shows at it (its split normals:
flat faces, sharp edges and the Auto Smooth angle all separate them) and
once per distinct mapping coordinate. Points are written in the object's
own space under an identity mesh matrix; the node tracks place them.

A mirrored object (its world matrix turns space inside out) is written
as its mirror image across its local YZ plane, with the corner order of
every face reversed, so that the geometry itself is an ordinary solid
with outward faces; the node then carries the mirror as part of its own
matrix (see keyframes.node_matrix)."""

from . import chunks

MAX_ITEMS = 0xFFFF  # vertex and face counts are 16-bit


class MeshRecord:
    def __init__(self, name):
        self.name = name
        self.points = []   # (x, y, z)
        self.texels = []   # (u, v), one per point, or empty
        self.faces = []    # (a, b, c)
        self.groups = {}   # material name -> face indices


def _rounded(vector, digits):
    return tuple(round(c, digits) for c in vector)


def build_mesh(obj, name, mirrored, materials, report):
    """The MeshRecord of a mesh object, or None when it cannot be written."""
    mesh = obj.data
    if len(obj.modifiers) > 0:
        listed = ", ".join("%s (%s)" % (m.name, m.type) for m in obj.modifiers)
        report.warning("object %s: modifiers not applied, exported without them: %s" % (obj.name, listed))
    if len(mesh.uv_layers) > 1:
        report.warning("object %s: %d UV maps; only the active one (%s) is exported"
                       % (obj.name, len(mesh.uv_layers), mesh.uv_layers.active.name))
    mesh.calc_normals_split()
    mesh.calc_loop_triangles()
    uv_data = mesh.uv_layers.active.data if mesh.uv_layers.active is not None else None
    material_names = [materials.name_for(slot.material) for slot in obj.material_slots] or [materials.name_for(None)]
    if len(set(material_names)) > 1:
        report.warning("object %s: %d materials; the player draws the whole mesh with the first (%s)"
                       % (obj.name, len(set(material_names)), material_names[0]))

    record = MeshRecord(name)
    index_of = {}
    sign = -1.0 if mirrored else 1.0
    for triangle in mesh.loop_triangles:
        corners = []
        for loop_index in triangle.loops:
            loop = mesh.loops[loop_index]
            uv = tuple(uv_data[loop_index].uv) if uv_data is not None else (0.0, 0.0)
            key = (loop.vertex_index, _rounded(loop.normal, 4), _rounded(uv, 6))
            if key not in index_of:
                co = mesh.vertices[loop.vertex_index].co
                index_of[key] = len(record.points)
                record.points.append((sign * co.x, co.y, co.z))
                record.texels.append(uv)
            corners.append(index_of[key])
        if mirrored:
            corners.reverse()
        material = material_names[min(triangle.material_index, len(material_names) - 1)]
        record.groups.setdefault(material, []).append(len(record.faces))
        record.faces.append(tuple(corners))
    mesh.free_normals_split()
    if uv_data is None:
        record.texels = []
    if not record.faces:
        report.warning("object %s: no faces, left out" % obj.name)
        return None
    if len(record.points) > MAX_ITEMS or len(record.faces) > MAX_ITEMS:
        report.error("object %s: %d points and %d triangles once split; the format holds %d of each: left out"
                     % (obj.name, len(record.points), len(record.faces), MAX_ITEMS))
        return None
    return record


def mesh_chunk(record):
    """The named object (0x4000) holding the triangle mesh. The first
    material group is the one of the first face, which the player uses."""
    named = chunks.Chunk(chunks.NAMED_OBJECT).string(record.name)
    trimesh = named.child(chunks.TRIANGLE_MESH)
    vertices = trimesh.child(chunks.VERTICES).u16(len(record.points))
    for point in record.points:
        vertices.floats(*point)
    if record.texels:
        mapping = trimesh.child(chunks.MAPPING).u16(len(record.texels))
        for texel in record.texels:
            mapping.floats(*texel)
    trimesh.child(chunks.MESH_MATRIX).floats(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)
    faces = trimesh.child(chunks.FACES).u16(len(record.faces))
    for a, b, c in record.faces:
        faces.u16(a).u16(b).u16(c).u16(0x7)  # all three edges visible
    first = next(iter(record.groups))
    for material in [first] + [m for m in record.groups if m != first]:
        group = faces.child(chunks.FACE_MATERIAL_GROUP).string(material).u16(len(record.groups[material]))
        for face in record.groups[material]:
            group.u16(face)
    # One smoothing group for every face: the vertices are already split
    # where edges are hard, so readers that smooth by group agree.
    smoothing = faces.child(0x4150)
    for _ in record.faces:
        smoothing.u32(1)
    return named
