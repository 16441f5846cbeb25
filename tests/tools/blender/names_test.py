# SPDX-License-Identifier: GPL-2.0-or-later
"""The exporter's names, outside Blender (the names module needs nothing
of it): object names cut to the format's ten characters and numbered when
they clash, pictures in 8.3 form, clashes found ignoring case where the
player finds files ignoring case."""

import unittest

from vexmont_export.names import MATERIAL_NAME_LIMIT, OBJECT_NAME_LIMIT, UniqueNames, picture_name


class NamesTest(unittest.TestCase):
    def test_object_names_fit_and_stay_unique(self):
        cases = [  # (names asked for in turn, names handed out)
            (["Cube"], ["Cube"]),
            (["Spotlight_left", "Spotlight_right"], ["Spotlight_", "Spotligh~1"]),
            (["Box", "Box", "Box"], ["Box", "Box~1", "Box~2"]),
            (["Käse"], ["K_se"]),
            (["MirrorCopy", "MirrorCopy.001"], ["MirrorCopy", "MirrorCo~1"]),
            ([""], ["OBJ"]),
        ]
        for asked, handed in cases:
            names = UniqueNames(OBJECT_NAME_LIMIT)
            self.assertEqual([names.take(n) for n in asked], handed, asked)

    def test_material_names_keep_sixteen_characters(self):
        names = UniqueNames(MATERIAL_NAME_LIMIT)
        self.assertEqual(names.take("Brushed steel, dark"), "Brushed steel_ d")

    def test_pictures_get_capital_8_3_names_unique_ignoring_case(self):
        names = UniqueNames(12, allowed=r"[^0-9A-Z~.]", fold_case=True)
        cases = [
            ("/home/me/textures/a_very_long_picture_name_for_the_plane.png", ".PNG", "AVERYLON.PNG"),
            ("//bricks.jpg", ".JPG", "BRICKS.JPG"),
            ("Bricks.JPG", ".JPG", "BRICKS~1.JPG"),
            ("brick wall.tga", ".PNG", "BRICKWAL.PNG"),
            ("___.png", ".PNG", "PICTURE.PNG"),
        ]
        for path, extension, expected in cases:
            self.assertEqual(picture_name(names, path, extension), expected, path)


if __name__ == "__main__":
    unittest.main()
