# SPDX-License-Identifier: GPL-2.0-or-later
"""Materials and their pictures. A material gives the format its colours
(worked out from its Base Color, Metallic, Specular and Roughness and the
scene's light, see lighting.py), its transparency and one picture: the
image texture feeding the Principled BSDF's Base Color. The picture is
copied under DATA/ in the show folder by an 8.3 name in capitals; pictures
the player cannot read (or that are packed or generated) are written as
PNG."""

import os
import shutil

import bpy

from . import chunks
from .lighting import material_colours
from .names import MATERIAL_NAME_LIMIT, UniqueNames, picture_name

# Blender's file formats the player reads as they are, with their extension.
READABLE_FORMATS = {"PNG": ".PNG", "JPEG": ".JPG", "BMP": ".BMP"}
DEFAULT_MATERIAL = "DEFAULT"


class Surface:
    """What a Blender material says about its surface, linear values."""

    def __init__(self, base, alpha=1.0, metallic=0.0, specular=0.5, roughness=0.5, image=None):
        self.base = base
        self.alpha = alpha
        self.metallic = metallic
        self.specular = specular
        self.roughness = roughness
        self.image = image


# Blender draws an object without material in a grey of 0.8.
NO_MATERIAL = Surface((0.8, 0.8, 0.8))


class MaterialRecord:
    def __init__(self, name, surface, picture):
        self.name = name
        self.surface = surface
        self.picture = picture  # 8.3 name under DATA/, or ""


def _principled(material):
    if not material.use_nodes or material.node_tree is None:
        return None
    for node in material.node_tree.nodes:
        if node.type == "BSDF_PRINCIPLED":
            return node
    return None


def _linked_image(socket):
    """The image of an Image Texture node linked into `socket`, directly or
    through one node in between (a colour mix, a gamma)."""
    if not socket.is_linked:
        return None
    node = socket.links[0].from_node
    if node.type == "TEX_IMAGE":
        return node.image
    for input_socket in node.inputs:
        if input_socket.is_linked and input_socket.links[0].from_node.type == "TEX_IMAGE":
            return input_socket.links[0].from_node.image
    return None


def _surface(material):
    bsdf = _principled(material)
    if bsdf is None:  # the material's own viewport values
        colour = material.diffuse_color
        return Surface(tuple(colour[:3]), colour[3], material.metallic, material.specular_intensity,
                       material.roughness)
    def value(*names):  # Blender 4 renamed Specular to Specular IOR Level
        for name in names:
            if name in bsdf.inputs:
                return bsdf.inputs[name].default_value
        return 0.5

    base = bsdf.inputs["Base Color"]
    return Surface(tuple(base.default_value[:3]), value("Alpha"), value("Metallic"), value("Specular", "Specular IOR Level"),
                   value("Roughness"), _linked_image(base))


class Pictures:
    """Copies each image once into DATA/ and remembers its 8.3 name."""

    def __init__(self, data_folder, report):
        self.data_folder = data_folder
        self.report = report
        self.names = UniqueNames(12, allowed=r"[^0-9A-Z~.]", fold_case=True)
        self.done = {}  # image name -> 8.3 name

    def place(self, image, material_name):
        if image.name in self.done:
            return self.done[image.name]
        source = bpy.path.abspath(image.filepath, library=image.library) if image.filepath else ""
        if image.source == "FILE" and image.packed_file is None and not os.path.isfile(source):
            self.report.warning("material %s: picture file %s not found; the material is left untextured"
                                % (material_name, source or image.name))
            self.done[image.name] = ""
            return ""
        readable = (image.source == "FILE" and image.packed_file is None and image.file_format in READABLE_FORMATS
                    and os.path.isfile(source))
        extension = READABLE_FORMATS[image.file_format] if readable else ".PNG"
        name = picture_name(self.names, source or image.name, extension)
        os.makedirs(self.data_folder, exist_ok=True)
        target = os.path.join(self.data_folder, name)
        if readable:
            shutil.copyfile(source, target)
        elif not self._convert(image, target):
            self.report.warning("material %s: picture %s could not be written; the material is left untextured"
                                % (material_name, image.name))
            self.done[image.name] = ""
            return ""
        else:
            self.report.info("picture %s was written as PNG (%s)" % (image.name, name))
        self.done[image.name] = name
        return name

    def _convert(self, image, target):
        """Writes the image's pixels as a PNG: asking for its size loads a
        file image that nothing has drawn yet."""
        width, height = image.size
        if width == 0 or height == 0:
            return False
        pixels = [0.0] * (width * height * 4)
        image.pixels.foreach_get(pixels)
        copy = bpy.data.images.new("vexmont export", width, height, alpha=True)
        try:
            copy.pixels.foreach_set(pixels)
            copy.filepath_raw = target
            copy.file_format = "PNG"
            copy.save()
            return os.path.isfile(target)
        except RuntimeError:
            return False
        finally:
            bpy.data.images.remove(copy)


class Materials:
    """The materials the exported meshes use, by Blender material, each with
    a unique name the format can hold."""

    def __init__(self, pictures, report):
        self.pictures = pictures
        self.report = report
        self.names = UniqueNames(MATERIAL_NAME_LIMIT)
        self.records = []
        self.by_material = {}

    def name_for(self, material):
        """The exported name for a Blender material (None: the default)."""
        key = material.name if material is not None else None
        if key in self.by_material:
            return self.by_material[key].name
        if material is None:
            record = MaterialRecord(self.names.take(DEFAULT_MATERIAL), NO_MATERIAL, "")
        else:
            surface = _surface(material)
            picture = self.pictures.place(surface.image, material.name) if surface.image is not None else ""
            record = MaterialRecord(self.names.take(material.name), surface, picture)
        self.by_material[key] = record
        self.records.append(record)
        return record.name

    def chunks(self, lighting):
        """The material chunks, their colours for the scene's `lighting`."""
        if not self.records:  # the player needs at least one material
            self.name_for(None)
        out = []
        for record in self.records:
            surface = record.surface
            ambient, diffuse, specular = material_colours(surface.base, surface.metallic, surface.specular,
                                                          surface.roughness, lighting)
            material = chunks.Chunk(chunks.MATERIAL)
            material.child(chunks.MATERIAL_NAME).string(record.name)
            material.add(chunks.color_chunk(chunks.MATERIAL_AMBIENT, ambient))
            material.add(chunks.color_chunk(chunks.MATERIAL_DIFFUSE, diffuse))
            material.add(chunks.color_chunk(chunks.MATERIAL_SPECULAR, specular))
            # Shininess and its strength, for readers that draw them.
            material.add(chunks.percent_chunk(chunks.MATERIAL_SHININESS,
                                              (1.0 - max(0.0, min(1.0, surface.roughness))) ** 2 * 100.0))
            material.add(chunks.percent_chunk(chunks.MATERIAL_SHININESS_STRENGTH,
                                              max(0.0, min(1.0, surface.specular)) * 100.0))
            material.add(chunks.percent_chunk(chunks.MATERIAL_TRANSPARENCY, (1.0 - surface.alpha) * 100.0))
            if record.picture:
                texture = material.child(chunks.TEXTURE_MAP)
                texture.child(chunks.PERCENT_INT).raw(b"\x64\x00")  # strength 100 %
                texture.child(chunks.MAP_FILE_NAME).string(record.picture)
            out.append(material)
        return out
